import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { AuthKind, UserAdminRow } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { SubmitRow } from '../../ui/SubmitRow';
import { secretAcceptable } from './discountLimit';
import { SignInFields } from './SignInFields';

/** A new PIN or password for another user, who may also switch between the two. */
export function ResetSecretDialog({ row, onClose }: { row: UserAdminRow; onClose: () => void }) {
  const { t } = useTranslation();
  const [authKind, setAuthKind] = useState<AuthKind>(row.authKind);
  const [secret, setSecret] = useState('');
  const reset = useMutation({
    mutationFn: (entry: { authKind: AuthKind; secret: string }) => api.resetUserSecret(row.id, entry.authKind, entry.secret),
    onSuccess: onClose,
  });

  const ready = secretAcceptable(authKind, secret) && !reset.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) reset.mutate({ authKind, secret });
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>
            {t('users.resetSecret')}: <span dir="auto">{row.name}</span>
          </DialogTitle>
        </DialogHeader>
        <form onSubmit={submit} className="flex flex-col gap-4">
          <SignInFields
            kind={authKind}
            secret={secret}
            onChange={(kind, s) => {
              setAuthKind(kind);
              setSecret(s);
            }}
          />
          <SubmitRow error={reset.error} disabled={!ready}>
            {t('users.resetSecret')}
          </SubmitRow>
        </form>
      </DialogContent>
    </Dialog>
  );
}
