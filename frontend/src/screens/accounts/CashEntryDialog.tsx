import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { CashDay, CashEntryInput, CashKind } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';

export interface CashEntryDialogProps {
  kind: CashKind;
  onClose: () => void;
  onDone: (day: CashDay) => void;
}

/** One manual cash entry. An opening of 0 is allowed: it goes back to carrying the last count. */
export function CashEntryDialog({ kind, onClose, onDone }: CashEntryDialogProps) {
  const { t } = useTranslation();
  const [amount, setAmount] = useState<number | null>(null);
  const [note, setNote] = useState('');
  const save = useMutation({
    mutationFn: (input: CashEntryInput) => api.addCashEntry(input),
    onSuccess: onDone,
  });
  const canSave = amount !== null && (kind === 'opening' || amount > 0) && !save.isPending;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (canSave) save.mutate({ kind, amountPaisa: amount ?? 0, note });
  };

  return (
    <Dialog open onOpenChange={(open) => !open && !save.isPending && onClose()}>
      <DialogContent>
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t(`money.cashKinds.${kind}`)}</DialogTitle>
            <DialogDescription>{t(`money.cashHints.${kind}`)}</DialogDescription>
          </DialogHeader>
          <Field id="cash-amount" label={t('ledger.amount')}>
            <AmountInput id="cash-amount" optional autoFocus value={amount} onChange={setAmount} />
          </Field>
          <Field id="cash-note" label={t('pos.notes')}>
            <Input id="cash-note" dir="auto" autoComplete="off" value={note} onChange={(e) => setNote(e.target.value)} />
          </Field>
          {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
          <Button type="submit" disabled={!canSave}>
            {t('common.save')}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
