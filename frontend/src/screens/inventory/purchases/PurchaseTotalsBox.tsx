import { useTranslation } from 'react-i18next';

import type { PoView } from '../../../bridge/bindings.gen';
import { formatDate } from '../../../i18n/dates';
import { formatMoney } from '../../../i18n/format';
import { duePaisa } from './purchaseState';

function Row({ label, paisa, strong, testId }: { label: string; paisa: number; strong?: boolean; testId?: string }) {
  return (
    <div className={strong ? 'flex justify-between gap-4 font-semibold' : 'flex justify-between gap-4'}>
      <span>{label}</span>
      <span className="tabular" data-testid={testId}>
        {formatMoney(paisa)}
      </span>
    </div>
  );
}

/** The order's figures, what is owed for the goods that came, what was paid and what is still due. */
export function PurchaseTotalsBox({ po }: { po: PoView }) {
  const { t } = useTranslation();
  const due = duePaisa(po);
  return (
    <div className="flex flex-col gap-1">
      <Row label={t('purchases.subtotal')} paisa={po.subtotalPaisa} />
      {po.discountPaisa > 0 && <Row label={t('purchases.discount')} paisa={-po.discountPaisa} />}
      {po.otherChargesPaisa > 0 && <Row label={t('purchases.charges')} paisa={po.otherChargesPaisa} />}
      <Row label={t('purchases.orderTotal')} paisa={po.totalPaisa} />
      <Row label={t('purchases.payable')} paisa={po.payablePaisa} strong testId="po-payable" />
      <Row label={t('purchases.paid')} paisa={po.paidPaisa} testId="po-paid" />
      {due > 0 && <Row label={t('purchases.due')} paisa={due} strong testId="po-due" />}
      {po.payments.length > 0 && (
        <ul className="mt-2 text-sm text-muted-foreground" data-testid="po-payments">
          {po.payments.map((p) => (
            <li key={p.id}>{[formatDate(p.businessDate), p.paymentType, formatMoney(p.amountPaisa), p.reference].filter(Boolean).join(' · ')}</li>
          ))}
        </ul>
      )}
    </div>
  );
}
