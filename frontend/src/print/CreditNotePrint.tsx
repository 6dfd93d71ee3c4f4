import type { ReactNode } from 'react';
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
 * A label and an amount; the note's total bold and larger. On the narrow roll the label wraps and
 * the amount stays whole at the end of the row.
 */
function MoneyRow({ label, paisa, total = false }: { label: ReactNode; paisa: number; total?: boolean }) {
  return (
    <tr style={total ? { fontWeight: 'bold', fontSize: '1.1em' } : undefined}>
      <td>{label}</td>
      <td style={{ textAlign: 'end', whiteSpace: 'nowrap', verticalAlign: 'top' }}>{formatMoney(paisa)}</td>
    </tr>
  );
}

/** The label naming the exchange's new bill, whose number is never broken at its dashes. */
function UsedForExchange({ invoiceNo }: { invoiceNo: string }) {
  const { t } = useTranslation();
  // The number goes in where the translation puts it, as an element of its own.
  const [before, after = ''] = t('print.usedForExchange', { no: '\n' }).split('\n');
  return (
    <>
      {before}
      <span style={{ whiteSpace: 'nowrap' }}>{invoiceNo}</span>
      {after}
    </>
  );
}

/** How an exchange's left-over value went back: kept by the customer as store credit, else cash. */
const settlementMethod = (settlement: string | null) =>
  settlement === 'store_credit' ? 'print.refundMethods.store_credit' : 'print.refundMethods.cash';

/**
 * The credit note of a return: what came back, against which invoice, and how it was refunded;
 * an exchange's value paid for the new bill, so its note names that bill, and when the bill cost
 * less, also what went back to the customer and how; the parts add up to the note's total.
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
            <td>
              <bdi>{ret.customerName ?? t('print.walkin')}</bdi>
            </td>
          </tr>
          <tr>
            <td style={label}>{t('print.reason')}</td>
            <td>
              <bdi>{ret.reason}</bdi>
            </td>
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
              <td>
                <bdi>{item.description}</bdi>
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
          {ret.taxPaisa !== 0 && <MoneyRow label={t('print.tax')} paisa={ret.taxPaisa} />}
          {ret.exchangeInvoiceNo !== null && ret.exchangeLeftPaisa !== 0 ? (
            <>
              <MoneyRow label={<UsedForExchange invoiceNo={ret.exchangeInvoiceNo} />} paisa={ret.exchangeUsedPaisa} />
              <MoneyRow label={`${t('print.refund')} (${t(settlementMethod(ret.exchangeSettlement))})`} paisa={ret.exchangeLeftPaisa} />
              <MoneyRow label={t('print.totals.total')} paisa={ret.totalPaisa} total />
            </>
          ) : (
            <MoneyRow
              label={
                ret.exchangeInvoiceNo !== null ? (
                  <UsedForExchange invoiceNo={ret.exchangeInvoiceNo} />
                ) : (
                  `${t('print.refund')} (${t(`print.refundMethods.${ret.refundMethod}`)})`
                )
              }
              paisa={ret.totalPaisa}
              total
            />
          )}
        </tbody>
      </table>
    </div>
  );
}
