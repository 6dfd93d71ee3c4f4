import { useTranslation } from 'react-i18next';

import type { ShopProfileView } from '../bridge/bindings.gen';
import { formatDateTime } from '../i18n/dates';
import { formatMoney } from '../i18n/format';
import type { PaymentReceipt } from './receiptRecords';
import { ReceiptHeader } from './ReceiptHeader';
import { ReceiptRows, type ReceiptRow } from './ReceiptRows';

export interface PaymentReceiptPrintProps {
  receipt: PaymentReceipt;
  shop: ShopProfileView;
}

/** The slip for money received on a customer's account, or paid back to them. */
export function PaymentReceiptPrint({ receipt, shop }: PaymentReceiptPrintProps) {
  const { t } = useTranslation();
  const rows: ReceiptRow[] = [
    { label: t('money.print.no'), value: `R-${receipt.id}` },
    { label: t('print.date'), value: formatDateTime(receipt.createdAt) },
    { label: t('print.customer'), value: receipt.customerName },
    { label: t('print.phone'), value: receipt.customerPhone },
    { label: t('money.print.amount'), value: formatMoney(receipt.amountPaisa), bold: true },
    {
      label: t('pos.paymentType'),
      value: [receipt.paymentType, receipt.reference].filter(Boolean).join(' '),
    },
    ...(receipt.note ? [{ label: t('pos.notes'), value: receipt.note }] : []),
    { label: t('money.print.balanceNow'), value: formatMoney(receipt.balanceAfterPaisa), bold: true },
    { label: t('money.print.receivedBy'), value: receipt.receivedBy },
  ];
  const title = receipt.kind === 'refund' ? t('money.print.refundTitle') : t('money.print.receiptTitle');
  return (
    <div data-testid="payment-receipt-print">
      <ReceiptHeader shop={shop} title={title} />
      <ReceiptRows rows={rows} />
      <div style={{ textAlign: 'center', marginTop: 8 }}>{t('print.thanks')}</div>
    </div>
  );
}
