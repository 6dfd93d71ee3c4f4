import { useTranslation } from 'react-i18next';

import type { ShopProfileView } from '../bridge/bindings.gen';
import { formatDate } from '../i18n/dates';
import { formatMoney, formatQty } from '../i18n/format';
import type { SupplierReturnItem, SupplierReturnView } from './receiptRecords';
import { ReceiptHeader } from './ReceiptHeader';
import { ReceiptRows } from './ReceiptRows';

export interface DebitNotePrintProps {
  ret: SupplierReturnView;
  shop: ShopProfileView;
}

const itemName = (item: SupplierReturnItem) => (item.batchNo ? `${item.name} (${item.batchNo})` : item.name);

/** The note that goes with goods sent back to a supplier. */
export function DebitNotePrint({ ret, shop }: DebitNotePrintProps) {
  const { t } = useTranslation();
  return (
    <div data-testid="debit-note-print">
      <ReceiptHeader shop={shop} title={t('money.print.debitTitle')} />
      <ReceiptRows
        rows={[
          { label: t('print.no'), value: ret.returnNo },
          { label: t('print.date'), value: formatDate(ret.businessDate) },
          { label: t('purchases.supplier'), value: ret.supplier },
          { label: t('print.reason'), value: ret.reason },
        ]}
      />
      <table style={{ marginTop: 6 }}>
        <thead>
          <tr>
            <th style={{ textAlign: 'start' }}>{t('print.item')}</th>
            <th>{t('print.qty')}</th>
            <th style={{ textAlign: 'end' }}>{t('print.rate')}</th>
            <th style={{ textAlign: 'end' }}>{t('print.amount')}</th>
          </tr>
        </thead>
        <tbody>
          {ret.items.map((item, i) => (
            <tr key={i}>
              <td>
                <bdi>{itemName(item)}</bdi>
                {item.serial && <div style={{ fontFamily: 'monospace' }}>{item.serial}</div>}
              </td>
              <td style={{ textAlign: 'center' }}>{formatQty(item.qtyMilli)}</td>
              <td style={{ textAlign: 'end' }}>{formatMoney(item.unitCostPaisa)}</td>
              <td style={{ textAlign: 'end' }}>{formatMoney(item.totalPaisa)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <ReceiptRows rows={[{ label: t('print.totals.total'), value: formatMoney(ret.totalPaisa), bold: true }]} />
    </div>
  );
}
