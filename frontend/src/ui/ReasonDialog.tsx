import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { errorText } from '../bridge/result';
import { Alert } from './Alert';
import { Button } from './Button';
import { Dialog } from './Dialog';
import { DialogContent } from './DialogContent';
import { DialogDescription } from './DialogDescription';
import { DialogHeader } from './DialogHeader';
import { DialogTitle } from './DialogTitle';
import { Field } from './Field';
import { Input } from './Input';

export interface ReasonDialogProps {
  title: string;
  confirmLabel: string;
  /** Runs the reasoned change with the trimmed reason. */
  onConfirm: (reason: string) => Promise<unknown>;
  /** Dismissed, or the change went through. */
  onClose: () => void;
}

const MIN_REASON = 3;

/**
 * Confirms a deletion or reasoned change. The reason goes into the audit log with the change, so
 * it must say something: at least three characters once trimmed. A refusal stays in the dialog
 * with the typed reason.
 */
export function ReasonDialog({ title, confirmLabel, onConfirm, onClose }: ReasonDialogProps) {
  const { t } = useTranslation();
  const [reason, setReason] = useState('');
  // The handler goes with the call: the one on screen when confirmed, not the one the hook last took.
  const confirm = useMutation({ mutationFn: (change: () => Promise<unknown>) => change(), onSuccess: () => onClose() });

  const trimmed = reason.trim();
  const canConfirm = trimmed.length >= MIN_REASON && !confirm.isPending;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (canConfirm) confirm.mutate(() => onConfirm(trimmed));
  };

  const dismiss = (open: boolean) => {
    if (!open && !confirm.isPending) onClose();
  };

  return (
    <Dialog open onOpenChange={dismiss}>
      <DialogContent>
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{title}</DialogTitle>
            <DialogDescription>{t('reason.intro')}</DialogDescription>
          </DialogHeader>
          <Field id="reason" label={t('reason.label')}>
            <Input
              id="reason"
              dir="auto"
              autoFocus
              autoComplete="off"
              placeholder={t('reason.placeholder')}
              value={reason}
              onChange={(e) => setReason(e.target.value)}
            />
          </Field>
          {confirm.isError && <Alert variant="destructive">{errorText(t, confirm.error)}</Alert>}
          <Button type="submit" variant="destructive" disabled={!canConfirm}>
            {confirmLabel}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
