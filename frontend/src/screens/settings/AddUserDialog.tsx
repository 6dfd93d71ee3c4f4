import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { AuthKind, NewUserInput, Role } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { errorText } from '../../bridge/result';
import { textLimits } from '../../bridge/textLimits';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { secretAcceptable } from './discountLimit';
import { SignInFields } from './SignInFields';
import { roleChoices } from './userChoices';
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
          <Field id="u-name" label={t('users.name')}>
            <Input
              id="u-name"
              dir="auto"
              maxLength={textLimits.userName}
              autoFocus
              value={name}
              onChange={(e) => setName(e.target.value)}
            />
          </Field>
          <Field id="u-username" label={t('users.username')} hint={t('setup.usernameHint')}>
            <Input
              id="u-username"
              maxLength={textLimits.username}
              autoCapitalize="none"
              autoCorrect="off"
              value={username}
              onChange={(e) => setUsername(e.target.value)}
            />
          </Field>
          <Field id="u-role" label={t('users.role')}>
            <NativeSelect id="u-role" value={role} onChange={(e) => setRole(e.target.value as Role)}>
              {roleChoices.map((r) => (
                <option key={r} value={r}>
                  {t(`roles.${r}`)}
                </option>
              ))}
            </NativeSelect>
          </Field>
          <SignInFields
            kind={authKind}
            secret={secret}
            onChange={(kind, s) => {
              setAuthKind(kind);
              setSecret(s);
            }}
          />
          {create.isError && <Alert variant="destructive">{errorText(t, create.error)}</Alert>}
          <div className="flex justify-end">
            <Button type="submit" disabled={!ready}>
              {t('users.add')}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
