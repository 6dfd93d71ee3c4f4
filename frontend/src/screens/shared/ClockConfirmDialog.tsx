import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { UserPublic } from '../../bridge/bindings.gen';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';

export interface ClockConfirmDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** The computer's time as shown in the banner. */
  now: string;
  users: readonly UserPublic[];
}

/**
 * An owner accepts the computer's time with his or her own PIN or password, without signing in.
 * The chosen owner and the last failure stay for the next opening; the typed secret never does.
 */
export function ClockConfirmDialog({ open, onOpenChange, now, users }: ClockConfirmDialogProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const owners = users.filter((u) => u.role === 'admin');
  const [ownerId, setOwnerId] = useState(() => owners[0]?.id ?? 0);
  const [secret, setSecret] = useState('');

  const close = () => {
    setSecret('');
    onOpenChange(false);
  };

  const confirm = useMutation({
    mutationFn: (entry: { ownerId: number; secret: string }) => api.confirmClock(entry.ownerId, entry.secret),
    onSuccess: async () => {
      close();
      await queryClient.invalidateQueries({ queryKey: queryKeys.appStatus });
    },
  });

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!confirm.isPending && secret.length >= 4) confirm.mutate({ ownerId, secret });
  };

  return (
    <Dialog open={open} onOpenChange={(o) => (o ? onOpenChange(true) : close())}>
      <DialogContent>
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t('clock.confirmTitle')}</DialogTitle>
            <DialogDescription>{t('clock.confirmIntro', { now })}</DialogDescription>
          </DialogHeader>
          <Field id="clockAdmin" label={t('clock.admin')}>
            <NativeSelect id="clockAdmin" value={ownerId} onChange={(e) => setOwnerId(Number(e.target.value))}>
              {owners.map((o) => (
                <option key={o.id} value={o.id}>
                  {o.name}
                </option>
              ))}
            </NativeSelect>
          </Field>
          <Field id="clockSecret" label={t('clock.secret')}>
            <Input id="clockSecret" type="password" autoComplete="off" autoFocus value={secret} onChange={(e) => setSecret(e.target.value)} />
          </Field>
          {confirm.isError && <Alert variant="destructive">{errorText(t, confirm.error)}</Alert>}
          <Button type="submit" disabled={confirm.isPending || secret.length < 4}>
            {t('common.confirm')}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
