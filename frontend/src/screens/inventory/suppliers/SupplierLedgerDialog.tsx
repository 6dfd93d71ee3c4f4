import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../../bridge/api';
import type { PayNow, SupplierLedger } from '../../../bridge/bindings.gen';
import { queries } from '../../../bridge/queries';
import { errorText } from '../../../bridge/result';
import { formatDate } from '../../../i18n/dates';
import { formatMoney } from '../../../i18n/format';
import { Alert } from '../../../ui/Alert';
import { AmountInput } from '../../../ui/AmountInput';
import { Button } from '../../../ui/Button';
import { Dialog } from '../../../ui/Dialog';
import { DialogContent } from '../../../ui/DialogContent';
import { DialogDescription } from '../../../ui/DialogDescription';
import { DialogHeader } from '../../../ui/DialogHeader';
import { DialogTitle } from '../../../ui/DialogTitle';
import { Field } from '../../../ui/Field';
import { Input } from '../../../ui/Input';
import { ReasonDialog } from '../../../ui/ReasonDialog';
import { PaymentTypeSelect } from '../purchases/PaymentTypeSelect';

export interface SupplierLedgerDialogProps {
  supplierId: number;
  onClose: () => void;
}

/** A supplier's account: purchases, returns and payments with the running balance, and paying them. */
export function SupplierLedgerDialog({ supplierId, onClose }: SupplierLedgerDialogProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const [amount, setAmount] = useState<number | null>(null);
  const [typeId, setTypeId] = useState<number | null>(null);
  const [reference, setReference] = useState('');
  const [deleting, setDeleting] = useState<number | null>(null);

  const { queryKey } = queries.supplierLedger(supplierId);
  const ledger = useQuery({ ...queries.supplierLedger(supplierId), staleTime: 0 });

  const took = (next: SupplierLedger) => {
    client.setQueryData(queryKey, next);
  };
  const pay = useMutation({
    mutationFn: (payment: PayNow) => api.paySupplier({ supplierId, poId: null, pay: payment, note: '' }),
    onSuccess: (next) => {
      took(next);
      setAmount(null);
      setReference('');
    },
  });
  const canPay = amount !== null && amount > 0 && !pay.isPending;
  const data = ledger.data;

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-h-[95vh] max-w-3xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{data ? t('ledger.title', { name: data.name }) : t('common.loading')}</DialogTitle>
          <DialogDescription data-testid="ledger-balance">
            {data ? t('ledger.balance', { amount: formatMoney(data.balancePaisa) }) : ''}
          </DialogDescription>
        </DialogHeader>
        <form
          noValidate
          className="grid grid-cols-[1fr_1fr_1fr_auto] items-end gap-3"
          onSubmit={(e) => {
            e.preventDefault();
            if (canPay && amount !== null) pay.mutate({ amountPaisa: amount, paymentTypeId: typeId, reference });
          }}
        >
          <Field id="ledger-amount" label={t('ledger.amount')}>
            <AmountInput id="ledger-amount" autoFocus optional value={amount} onChange={setAmount} />
          </Field>
          <Field id="ledger-type" label={t('pos.paymentType')}>
            <PaymentTypeSelect id="ledger-type" value={typeId} onChange={setTypeId} />
          </Field>
          <Field id="ledger-ref" label={t('pos.reference')}>
            <Input id="ledger-ref" value={reference} onChange={(e) => setReference(e.target.value)} />
          </Field>
          <Button type="submit" disabled={!canPay}>
            {t('ledger.pay')}
          </Button>
        </form>
        {pay.isError && <Alert variant="destructive">{errorText(t, pay.error)}</Alert>}
        {ledger.isError && <Alert variant="destructive">{errorText(t, ledger.error)}</Alert>}
        {data && data.entries.length === 0 && <p className="text-muted-foreground">{t('ledger.empty')}</p>}
        {data && data.entries.length > 0 && (
          <table className="w-full text-base" data-testid="supplier-ledger">
            <thead className="text-sm text-muted-foreground">
              <tr>
                <th className="p-2 text-start">{t('ledger.date')}</th>
                <th className="p-2 text-start">{t('ledger.entry')}</th>
                <th className="p-2 text-end">{t('ledger.change')}</th>
                <th className="p-2 text-end">{t('ledger.running')}</th>
                <th className="p-2" />
              </tr>
            </thead>
            <tbody>
              {data.entries.map((entry, i) => (
                <tr key={i} className="border-t">
                  <td className="p-2">{formatDate(entry.date)}</td>
                  <td className="p-2">
                    <span className="me-2 rounded-full bg-muted px-2 py-0.5 text-sm">{t(`ledger.kinds.${entry.kind}`)}</span> {entry.reference}
                  </td>
                  <td className={entry.amountPaisa < 0 ? 'p-2 text-end tabular text-success' : 'p-2 text-end tabular'}>
                    {formatMoney(entry.amountPaisa)}
                  </td>
                  <td className="p-2 text-end font-medium tabular">{formatMoney(entry.balancePaisa)}</td>
                  <td className="p-2 text-end">
                    {entry.paymentId !== null && (
                      <Button variant="ghost" size="icon" aria-label={t('ledger.deletePayment')} onClick={() => setDeleting(entry.paymentId)}>
                        <Trash2 className="h-4 w-4" aria-hidden="true" />
                      </Button>
                    )}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
        {deleting !== null && (
          <ReasonDialog
            title={t('ledger.deletePayment')}
            confirmLabel={t('common.delete')}
            onConfirm={(reason) => api.deleteSupplierPayment(deleting, reason).then(took)}
            onClose={() => setDeleting(null)}
          />
        )}
      </DialogContent>
    </Dialog>
  );
}
