import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { formatMoney } from '../../../i18n/format';
import { AmountInput } from '../../../ui/AmountInput';
import { Field } from '../../../ui/Field';
import { Label } from '../../../ui/Label';
import { PaymentTypeSelect } from './PaymentTypeSelect';
import type { PurchaseFormState, PurchaseTotals } from './purchaseLine';

export interface PurchaseFormFootProps {
  form: PurchaseFormState;
  totals: PurchaseTotals;
  stockIn: boolean;
  onChange: (patch: Partial<PurchaseFormState>) => void;
  /** The form's buttons, under the total. */
  children: ReactNode;
}

/**
 * Notes and what is paid at once for goods bought from a supplier now on the left; on the right
 * the bill read downwards as it adds up (subtotal, discount, other charges, total) with the
 * buttons under it, so the whole form fits the window.
 */
export function PurchaseFormFoot({ form, totals, stockIn, onChange, children }: PurchaseFormFootProps) {
  const { t } = useTranslation();
  const paying = stockIn && form.supplierId !== null;
  const paid = form.paidPaisa ?? totals.totalPaisa;
  const onCredit = totals.totalPaisa - paid;

  return (
    <div className="grid gap-6 lg:grid-cols-2">
      <div className="flex flex-col gap-3">
        <Field id="po-notes" label={t('pos.notes')}>
          <textarea
            id="po-notes"
            rows={3}
            value={form.notes}
            onChange={(e) => onChange({ notes: e.target.value })}
            className="rounded-md border border-input bg-background px-3 py-2 text-base"
          />
        </Field>
        {paying && (
          <div className="grid grid-cols-2 gap-3">
            <Field id="po-paid" label={t('purchases.paidNow')}>
              <AmountInput id="po-paid" optional value={paid} onChange={(p) => onChange({ paidPaisa: p })} />
            </Field>
            <Field id="po-paytype" label={t('pos.paymentType')}>
              <PaymentTypeSelect id="po-paytype" value={form.paymentTypeId} onChange={(id) => onChange({ paymentTypeId: id })} />
            </Field>
          </div>
        )}
      </div>
      <div className="flex flex-col gap-2 lg:ms-auto lg:w-[30rem]" data-testid="purchase-sums">
        <div className="flex items-center justify-between gap-3">
          <span>{t('purchases.subtotal')}</span>
          <span className="tabular">{formatMoney(totals.subtotalPaisa)}</span>
        </div>
        <SumRow id="po-discount" label={t('purchases.discount')}>
          <AmountInput id="po-discount" optional value={form.discountPaisa || null} onChange={(p) => onChange({ discountPaisa: p ?? 0 })} />
        </SumRow>
        <SumRow id="po-charges" label={t('purchases.charges')}>
          <AmountInput id="po-charges" optional value={form.chargesPaisa || null} onChange={(p) => onChange({ chargesPaisa: p ?? 0 })} />
        </SumRow>
        <div className="flex items-baseline justify-between gap-3 border-t pt-2">
          <span className="text-lg font-semibold">{t('purchases.total')}</span>
          <span className="text-2xl font-bold tabular" data-testid="purchase-total">
            {formatMoney(totals.totalPaisa)}
          </span>
        </div>
        <div className="flex flex-wrap items-center justify-end gap-2">
          {paying && onCredit > 0 && (
            <span className="me-auto text-destructive" data-testid="on-credit">
              {t('purchases.onCredit', { amount: formatMoney(onCredit) })}
            </span>
          )}
          {children}
        </div>
      </div>
    </div>
  );
}

/** One amount typed into the sums: its label at the start, the box at the end. */
function SumRow({ id, label, children }: { id: string; label: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-3">
      <Label htmlFor={id} className="text-base font-normal">
        {label}
      </Label>
      <div className="w-40">{children}</div>
    </div>
  );
}
