import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import { errorText } from '../../bridge/result';
import { textLimits } from '../../bridge/textLimits';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';

export interface RecoverAdminDialogProps {
  open: boolean;
  onOpenChange: (open: boolean) => void;
  /** Where the focus goes once the dialog has closed; back to the opener unless it prevents that. */
  onCloseAutoFocus?: (event: Event) => void;
}

/** Twelve letters and digits once everything else is removed: "abcd efgh jkl2" counts. */
export function isRecoveryCodeShaped(code: string): boolean {
  return code.replace(/[^A-Za-z0-9]/g, '').length === 12;
}

const emptyForm = { username: '', code: '', secret: '', confirm: '' };

/**
 * The owner sets a new PIN or password with the recovery code from setup, and receives a new code
 * to write down. Nothing signs in; closing forgets everything, the new code included.
 */
export function RecoverAdminDialog({ open, onOpenChange, onCloseAutoFocus }: RecoverAdminDialogProps) {
  const { t } = useTranslation();
  const [form, setForm] = useState(emptyForm);
  const recover = useMutation({
    mutationFn: (sent: typeof emptyForm) => api.recoverAdmin(sent.username.trim().toLowerCase(), sent.code, sent.secret),
  });

  const set = (field: keyof typeof emptyForm) => (value: string) => setForm((f) => ({ ...f, [field]: value }));
  const codeBad = form.code !== '' && !isRecoveryCodeShaped(form.code);
  const mismatch = form.confirm !== '' && form.confirm !== form.secret;
  const canSend = !recover.isPending && form.username !== '' && form.secret !== '' && isRecoveryCodeShaped(form.code) && !mismatch;

  const close = (next: boolean) => {
    if (next) return onOpenChange(true);
    setForm(emptyForm);
    recover.reset();
    onOpenChange(false);
  };

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (canSend) recover.mutate(form);
  };

  return (
    <Dialog open={open} onOpenChange={close}>
      <DialogContent className="max-w-xl" onCloseAutoFocus={onCloseAutoFocus}>
        {recover.isSuccess ? (
          <>
            <DialogHeader>
              <DialogTitle>{t('recover.doneTitle')}</DialogTitle>
              <DialogDescription>{t('recover.doneIntro')}</DialogDescription>
            </DialogHeader>
            <p
              data-testid="new-recovery-code"
              className="select-all rounded-lg border-2 border-dashed border-primary p-4 text-center font-mono text-2xl font-bold tracking-widest"
            >
              {recover.data.newRecoveryCode}
            </p>
            <Button onClick={() => close(false)}>{t('common.close')}</Button>
          </>
        ) : (
          <form noValidate onSubmit={submit} className="grid gap-4">
            <DialogHeader>
              <DialogTitle>{t('recover.title')}</DialogTitle>
              <DialogDescription>{t('recover.intro')}</DialogDescription>
            </DialogHeader>
            <Field id="recover-username" label={t('recover.username')}>
              <Input
                id="recover-username"
                maxLength={textLimits.username}
                autoFocus
                autoCapitalize="none"
                autoCorrect="off"
                value={form.username}
                onChange={(e) => set('username')(e.target.value)}
              />
            </Field>
            <Field id="recover-code" label={t('recover.code')} error={codeBad ? t('validation.recoveryFormat') : undefined}>
              <Input
                id="recover-code"
                className="font-mono uppercase"
                placeholder={t('recover.codePlaceholder')}
                autoComplete="off"
                value={form.code}
                aria-invalid={codeBad ? 'true' : undefined}
                onChange={(e) => set('code')(e.target.value)}
              />
            </Field>
            <div className="grid gap-4 sm:grid-cols-2">
              <Field id="recover-secret" label={t('recover.newSecret')}>
                <Input
                  id="recover-secret"
                  type="password"
                  maxLength={textLimits.password}
                  autoComplete="new-password"
                  value={form.secret}
                  onChange={(e) => set('secret')(e.target.value)}
                />
              </Field>
              <Field id="recover-confirm" label={t('recover.newSecretConfirm')} error={mismatch ? t('validation.passwordMismatch') : undefined}>
                <Input
                  id="recover-confirm"
                  type="password"
                  maxLength={textLimits.password}
                  autoComplete="new-password"
                  value={form.confirm}
                  aria-invalid={mismatch ? 'true' : undefined}
                  onChange={(e) => set('confirm')(e.target.value)}
                />
              </Field>
            </div>
            {recover.isError && <Alert variant="destructive">{errorText(t, recover.error)}</Alert>}
            <Button type="submit" disabled={!canSend}>
              {t('recover.submit')}
            </Button>
          </form>
        )}
      </DialogContent>
    </Dialog>
  );
}
