import { useMutation, useQuery } from '@tanstack/react-query';
import { Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../../app/StatusContext';
import { api } from '../../../bridge/api';
import type { ProductRow, SupplierReturnInput } from '../../../bridge/bindings.gen';
import { queries } from '../../../bridge/queries';
import { errorText } from '../../../bridge/result';
import { formatMoney, formatQty } from '../../../i18n/format';
import { usePrintInvoice } from '../../../print/usePrintInvoice';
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
import { ItemSearch } from '../../../ui/ItemSearch';
import { NativeSelect } from '../../../ui/NativeSelect';
import { returnCredit, returnInputOf, type ReturnLineDraft } from './returnLines';

const MIN_REASON = 3;

/** Goods sent back to a supplier: they leave stock, the shop owes less, and a debit note prints. */
export function SupplierReturnDialog({ onClose }: { onClose: () => void }) {
  const { t } = useTranslation();
  const printer = usePrintInvoice();
  const serialsOn = useModule('serials');
  const [supplierId, setSupplierId] = useState<number | null>(null);
  const [lines, setLines] = useState<ReturnLineDraft[]>([]);
  const [reason, setReason] = useState('');

  const lookups = useQuery(queries.productLookups());

  const addItem = (row: ProductRow, qtyMilli: number) => {
    if (row.kind !== 'stock') return;
    void api.getProduct(row.id).then(
      (product) =>
        setLines((ls) => [
          ...ls,
          {
            variantId: row.variantId,
            name: row.name,
            qty: formatQty(qtyMilli),
            cost: product.data.costPaisa,
            serials: '',
            isSerialized: serialsOn && product.data.isSerialized,
          },
        ]),
      () => undefined,
    );
  };
  const setLine = (i: number, patch: Partial<ReturnLineDraft>) => setLines((ls) => ls.map((l, j) => (j === i ? { ...l, ...patch } : l)));

  const send = useMutation({
    mutationFn: (input: SupplierReturnInput) => api.returnToSupplier(input),
    onSuccess: (view) => {
      // The return is stored; a debit note that fails to print can be printed again from the records.
      printer.debitNote(view).catch(() => undefined);
      onClose();
    },
  });
  const canSend = supplierId !== null && lines.length > 0 && reason.trim().length >= MIN_REASON && !send.isPending;

  return (
    <Dialog open onOpenChange={(open) => !open && !send.isPending && onClose()}>
      <DialogContent className="max-h-[95vh] max-w-3xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{t('money.supplierReturn')}</DialogTitle>
          <DialogDescription>{t('money.supplierReturnIntro')}</DialogDescription>
        </DialogHeader>
        <Field id="sr-supplier" label={t('purchases.supplier')}>
          <NativeSelect
            id="sr-supplier"
            value={supplierId ?? ''}
            onChange={(e) => setSupplierId(e.target.value === '' ? null : Number(e.target.value))}
          >
            <option value="">—</option>
            {(lookups.data?.suppliers ?? []).map((s) => (
              <option key={s.id} value={s.id}>
                {s.name}
              </option>
            ))}
          </NativeSelect>
        </Field>
        <ItemSearch placeholder={t('purchases.addItem')} onAdd={addItem} />
        <div className="flex flex-col gap-2" data-testid="supplier-return-lines">
          {lines.length > 0 && (
            <div className="flex gap-2 text-sm text-muted-foreground" aria-hidden="true">
              <span className="flex-1">{t('pos.columns.item')}</span>
              <span className="w-24 text-end">{t('pos.columns.qty')}</span>
              <span className="w-32 text-end">{t('purchases.price')}</span>
              <span className="w-10" />
            </div>
          )}
          {lines.map((line, i) => (
            <div key={i} className="flex items-start gap-2 border-b pb-2">
              <div className="flex-1">
                <div className="font-medium leading-10">{line.name}</div>
                {line.isSerialized && (
                  <textarea
                    rows={2}
                    aria-label={t('purchases.serialsFor', { name: line.name })}
                    placeholder={t('purchases.serialsHint')}
                    value={line.serials}
                    onChange={(e) => setLine(i, { serials: e.target.value })}
                    className="w-full rounded-md border border-input bg-background px-2 py-1 font-mono text-sm"
                  />
                )}
              </div>
              <Input
                aria-label={`${t('pos.columns.qty')} ${i + 1}`}
                inputMode="decimal"
                value={line.qty}
                onChange={(e) => setLine(i, { qty: e.target.value })}
                className="w-24 text-end tabular"
              />
              <AmountInput
                id={`sr-cost-${i}`}
                aria-label={t('purchases.price')}
                optional
                value={line.cost}
                onChange={(paisa) => setLine(i, { cost: paisa ?? 0 })}
                className="w-32"
              />
              <Button
                variant="ghost"
                size="icon"
                aria-label={t('pos.remove', { n: i + 1 })}
                onClick={() => setLines((ls) => ls.filter((_, j) => j !== i))}
              >
                <Trash2 className="h-4 w-4" aria-hidden="true" />
              </Button>
            </div>
          ))}
        </div>
        <p className="text-end text-lg font-semibold" data-testid="return-credit">
          {t('money.creditTotal', { amount: formatMoney(returnCredit(lines)) })}
        </p>
        <Field id="sr-reason" label={t('reason.label')}>
          <Input id="sr-reason" dir="auto" placeholder={t('money.supplierReturnReason')} value={reason} onChange={(e) => setReason(e.target.value)} />
        </Field>
        {send.isError && <Alert variant="destructive">{errorText(t, send.error)}</Alert>}
        <div className="flex justify-end">
          <Button disabled={!canSend} onClick={() => supplierId !== null && send.mutate(returnInputOf(supplierId, reason, lines))}>
            {t('money.sendBack')}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
