import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../bridge/api';
import type { AuthKind } from '../bridge/bindings.gen';
import { errorText } from '../bridge/result';
import { textLimits } from '../bridge/textLimits';
import { Alert } from '../ui/Alert';
import { Button } from '../ui/Button';
import { Dialog } from '../ui/Dialog';
import { DialogContent } from '../ui/DialogContent';
import { DialogHeader } from '../ui/DialogHeader';
import { DialogTitle } from '../ui/DialogTitle';
import { Field } from '../ui/Field';
import { Input } from '../ui/Input';
import { pinDigits } from '../ui/pinDigits';

export interface ChangeSecretDialogProps {
  authKind: AuthKind;
  onClose: () => void;
}

/**
 * The signed-in user changes his or her own PIN or password. The repeat is only a check on the
 * page: an empty repeat does not block, and only the new entry is ever sent.
 */
export function ChangeSecretDialog({ authKind, onClose }: ChangeSecretDialogProps) {
  const { t } = useTranslation();
  const [current, setCurrent] = useState('');
  const [next, setNext] = useState('');
  const [confirm, setConfirm] = useState('');
  const change = useMutation({ mutationFn: (entry: { current: string; next: string }) => api.changeMySecret(entry.current, entry.next) });

  const pin = authKind === 'pin';
  const keep = (text: string) => (pin ? pinDigits(text) : text);
  const mismatch = confirm !== '' && confirm !== next;
  const acceptable = pin ? /^[0-9]{4}$/.test(next) : next.length >= 6;
  const canSend = acceptable && !mismatch && current !== '' && !change.isPending;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (canSend) change.mutate({ current, next });
  };

  const secretInput = {
    type: 'password',
    autoComplete: 'off',
    inputMode: pin ? 'numeric' : undefined,
    maxLength: pin ? 4 : textLimits.password,
  } as const;

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent aria-describedby={undefined}>
        {change.isSuccess ? (
          <>
            <DialogHeader>
              <DialogTitle>{t('changeSecret.done')}</DialogTitle>
            </DialogHeader>
            <Button onClick={onClose} autoFocus>
              {t('common.close')}
            </Button>
          </>
        ) : (
          <form noValidate onSubmit={submit} className="grid gap-4">
            <DialogHeader>
              <DialogTitle>{t('changeSecret.title')}</DialogTitle>
            </DialogHeader>
            <Field id="cs-current" label={t('changeSecret.current')}>
              <Input id="cs-current" {...secretInput} autoFocus value={current} onChange={(e) => setCurrent(e.target.value)} />
            </Field>
            <Field id="cs-next" label={t('changeSecret.new')} hint={t(pin ? 'validation.pinFormat' : 'setup.passwordHint')}>
              <Input id="cs-next" {...secretInput} value={next} onChange={(e) => setNext(keep(e.target.value))} />
            </Field>
            <Field
              id="cs-confirm"
              label={t('changeSecret.confirm')}
              error={mismatch ? t(pin ? 'validation.pinMismatch' : 'validation.passwordMismatch') : undefined}
            >
              <Input
                id="cs-confirm"
                {...secretInput}
                value={confirm}
                aria-invalid={mismatch ? 'true' : undefined}
                onChange={(e) => setConfirm(keep(e.target.value))}
              />
            </Field>
            {change.isError && <Alert variant="destructive">{errorText(t, change.error)}</Alert>}
            <Button type="submit" disabled={!canSend}>
              {t('changeSecret.title')}
            </Button>
          </form>
        )}
      </DialogContent>
    </Dialog>
  );
}
