import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { AuthKind, NewUserInput, Role } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { refusedWith } from '../../bridge/result';
import { textLimits } from '../../bridge/textLimits';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { SubmitRow } from '../../ui/SubmitRow';
import { secretAcceptable } from './discountLimit';
import { SignInFields } from './SignInFields';
import { UserNameField } from './UserNameField';
import { UserRoleField } from './UserRoleField';
import { useSaveUsers } from './useSaveUsers';

/** A new person who signs in; the native side gives the role's usual permissions. */
export function AddUserDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const [name, setName] = useState('');
  const [username, setUsername] = useState('');
  const [role, setRole] = useState<Role>('cashier');
  const [authKind, setAuthKind] = useState<AuthKind>('pin');
  const [secret, setSecret] = useState('');

  const create = useSaveUsers((input: NewUserInput) => api.createUser(input), onClose);

  const ready = name.trim() !== '' && secretAcceptable(authKind, secret) && !create.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) create.mutate({ name, username: username.trim().toLowerCase(), role, authKind, secret, permissions: null });
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{t('users.add')}</DialogTitle>
        </DialogHeader>
        <form onSubmit={submit} className="flex flex-col gap-4">
          <UserNameField value={name} onChange={setName} />
          <Field id="u-username" label={t('users.username')} hint={t('setup.usernameHint')}>
            <Input
              id="u-username"
              maxLength={textLimits.username}
              autoCapitalize="none"
              autoCorrect="off"
              aria-invalid={refusedWith(create.error, 'errors.usernameTaken') || undefined}
              value={username}
              onChange={(e) => {
                setUsername(e.target.value);
                if (create.isError) create.reset();
              }}
            />
          </Field>
          <UserRoleField value={role} onChange={setRole} />
          <SignInFields
            kind={authKind}
            secret={secret}
            onChange={(kind, s) => {
              setAuthKind(kind);
              setSecret(s);
            }}
          />
          <SubmitRow error={create.error} disabled={!ready}>
            {t('users.add')}
          </SubmitRow>
        </form>
      </DialogContent>
    </Dialog>
  );
}
