import type { CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';

import type { InvoiceView } from '../bridge/bindings.gen';
import { formatDate } from '../i18n/dates';
import { formatMoney } from '../i18n/format';
import { totalsBreakdown } from '../lib/totalsBreakdown';
import type { InvoicePrintOptions } from './invoicePrintOptions';

export interface PrintTotalsProps {
  view: InvoiceView;
  options: InvoicePrintOptions;
}

interface AmountRow {
  key: string;
  label: string;
  paisa: number;
  bold?: boolean;
}

const amountCell: CSSProperties = { textAlign: 'end', whiteSpace: 'nowrap' };

function paymentRows(view: InvoiceView, t: (key: string) => string): AmountRow[] {
  const inv = view.invoice;
  const rows: AmountRow[] = view.payments.map((p, index) => ({
    key: `paid-${index}`,
    label: `${t('print.paid')} (${p.name})${p.reference ? ` ${p.reference}` : ''}`,
    paisa: p.amountPaisa,
  }));
  if (inv.cashTenderedPaisa !== null) {
    rows.push({ key: 'tendered', label: t('print.tendered'), paisa: inv.cashTenderedPaisa });
    rows.push({ key: 'change', label: t('print.change'), paisa: inv.changePaisa });
  }
  if (inv.creditPaisa > 0) rows.push({ key: 'unpaid', label: t('print.unpaid'), paisa: inv.creditPaisa, bold: true });
  return rows;
}

// Only a named customer carries a balance; a walk-in never gets these rows.
function balanceRows(view: InvoiceView, t: (key: string) => string): AmountRow[] {
  const inv = view.invoice;
  const collected = view.collectedPreviousPaisa;
  if (!view.customer || (inv.previousBalancePaisa === 0 && inv.creditPaisa <= 0 && collected <= 0)) return [];
  const rows: AmountRow[] = [{ key: 'previous', label: t('print.previous'), paisa: inv.previousBalancePaisa }];
  if (collected > 0) rows.push({ key: 'collected', label: t('print.collected'), paisa: -collected });
  rows.push({
    key: 'balance',
    label: t('print.balance'),
    paisa: inv.previousBalancePaisa + inv.creditPaisa - collected,
    bold: true,
  });
  return rows;
}

/** The invoice's totals, payments, change, what is left on account and the customer's balance. */
export function PrintTotals({ view, options }: PrintTotalsProps) {
  const { t } = useTranslation();
  const inv = view.invoice;
  const breakdown = totalsBreakdown(view);
  // A bill with nothing between the gross amount and the total shows the total alone.
  const shown = breakdown.length === 2 ? breakdown.slice(1) : breakdown;
  const rate = String(inv.gstRateBp / 100);
  const rows: AmountRow[] = [
    ...paymentRows(view, t),
    ...balanceRows(view, t),
    ...(view.returnedPaisa > 0 ? [{ key: 'returned', label: t('print.returned'), paisa: -view.returnedPaisa }] : []),
  ];
  return (
    <>
      <table className="receipt" data-testid="print-totals" style={{ marginTop: 4 }}>
        <tbody>
          {shown.map((row) =>
            row.strong ? (
              <tr key={row.key} style={{ fontWeight: 'bold', fontSize: '1.1em' }}>
                <td>{t(`print.totals.${row.key}`, { rate })}</td>
                <td style={amountCell} data-total={row.paisa}>
                  {formatMoney(row.paisa)}
                </td>
              </tr>
            ) : (
              <tr key={row.key}>
                <td>{t(`print.totals.${row.key}`, { rate })}</td>
                <td style={amountCell}>{formatMoney(row.paisa)}</td>
              </tr>
            ),
          )}
          {rows.map((row) => (
            <tr key={row.key} style={row.bold ? { fontWeight: 'bold' } : undefined}>
              <td>
                <bdi>{row.label}</bdi>
              </td>
              <td style={amountCell}>{formatMoney(row.paisa)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {inv.promissoryDate && inv.creditPaisa > 0 && (
        <div style={{ marginTop: 2 }}>{t('print.promise', { date: formatDate(inv.promissoryDate) })}</div>
      )}
      {options.additionalCaption !== null && inv.additionalText && (
        <div dir="auto" style={{ marginTop: 4 }}>
          <b>{options.additionalCaption}:</b> {inv.additionalText}
        </div>
      )}
    </>
  );
}
