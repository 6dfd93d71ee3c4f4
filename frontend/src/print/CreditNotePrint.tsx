import { useTranslation } from 'react-i18next';

import type { ReturnView, ShopProfileView } from '../bridge/bindings.gen';
import { formatDateTime } from '../i18n/dates';
import { formatAmount, formatMoney } from '../i18n/format';
import { formatQtyWithUnit } from '../ui/quantity';
import { PrintShopHeader } from './PrintShopHeader';

export interface CreditNotePrintProps {
  ret: ReturnView;
  shop: ShopProfileView;
  /** On the 80 mm roll: compact header and a borderless item table. */
  thermal: boolean;
}

/**
 * The credit note of a return: what came back, against which invoice, and how it was refunded;
 * an exchange's value paid for the new bill, so its note names that bill instead of a refund.
 */
export function CreditNotePrint({ ret, shop, thermal }: CreditNotePrintProps) {
  const { t } = useTranslation();
  const label = { whiteSpace: 'nowrap', paddingInlineEnd: 12, width: '1%' } as const;
  return (
    <div data-testid="credit-note-print">
      <PrintShopHeader shop={shop} compact={thermal} />
      <div style={{ textAlign: 'center', fontWeight: 'bold', fontSize: '1.15em' }}>{t('print.creditNote')}</div>
      <table className="receipt" style={{ margin: '4px 0' }}>
        <tbody>
          <tr>
            <td style={label}>{t('print.no')}</td>
            <td style={{ fontWeight: 600 }}>{ret.returnNo}</td>
          </tr>
          <tr>
            <td style={label}>{t('print.againstInvoice')}</td>
            <td>{ret.invoiceNo}</td>
          </tr>
          <tr>
            <td style={label}>{t('print.date')}</td>
            <td>{formatDateTime(ret.createdAt)}</td>
          </tr>
          <tr>
            <td style={label}>{t('print.customer')}</td>
            <td dir="auto">{ret.customerName ?? t('print.walkin')}</td>
          </tr>
          <tr>
            <td style={label}>{t('print.reason')}</td>
            <td dir="auto">{ret.reason}</td>
          </tr>
        </tbody>
      </table>
      <table className={thermal ? 'receipt' : undefined}>
        <thead>
          <tr>
            <th style={{ textAlign: 'start' }}>{t('print.item')}</th>
            <th>{t('print.qty')}</th>
            <th style={{ textAlign: 'end' }}>{t('print.amount')}</th>
          </tr>
        </thead>
        <tbody>
          {ret.items.map((item, index) => (
            <tr key={index}>
              <td dir="auto">
                {item.description}
                {!item.restock && <span style={{ fontSize: '0.85em' }}> ({t('print.notRestocked')})</span>}
              </td>
              <td style={{ textAlign: 'center' }}>{formatQtyWithUnit(item.qtyMilli, item.unitCode)}</td>
              <td style={{ textAlign: 'end' }}>{formatAmount(item.refundPaisa)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <table className="receipt" style={{ marginTop: 4 }}>
        <tbody>
          {ret.taxPaisa !== 0 && (
            <tr>
              <td>{t('print.tax')}</td>
              <td style={{ textAlign: 'end' }}>{formatMoney(ret.taxPaisa)}</td>
            </tr>
          )}
          <tr style={{ fontWeight: 'bold', fontSize: '1.1em' }}>
            <td>
              {ret.exchangeInvoiceNo !== null
                ? t('print.usedForExchange', { no: ret.exchangeInvoiceNo })
                : `${t('print.refund')} (${t(`print.refundMethods.${ret.refundMethod}`)})`}
            </td>
            <td style={{ textAlign: 'end' }}>{formatMoney(ret.totalPaisa)}</td>
          </tr>
        </tbody>
      </table>
    </div>
  );
}
