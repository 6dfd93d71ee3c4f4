import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import type { ShopProfileView } from '../bridge/bindings.gen';
import { formatDate, formatTime } from '../i18n/dates';
import { formatMoney } from '../i18n/format';
import type { CashDay } from './receiptRecords';
import { ReceiptHeader } from './ReceiptHeader';
import { ReceiptRows, type ReceiptRow } from './ReceiptRows';

export interface CashReportPrintProps {
  day: CashDay;
  shop: ShopProfileView;
}

const subHeading = (text: string): ReactNode => <div style={{ fontWeight: 'bold', marginTop: 6 }}>{text}</div>;

// Value times count in exact integers: the page never multiplies money in floating point.
const noteTotal = (valuePaisa: number, count: number) => Number(BigInt(valuePaisa) * BigInt(count));

/** The drawer's account of one business day: what came in and went out, and what was counted. */
export function CashReportPrint({ day, shop }: CashReportPrintProps) {
  const { t } = useTranslation();
  const { summary, close } = day;
  const rows: ReceiptRow[] = [
    { label: t('money.opening'), value: formatMoney(summary.openingPaisa) },
    ...summary.lines
      .filter((line) => line.amountPaisa !== 0)
      .map((line) => ({ label: `${t(`money.kinds.${line.kind}`)} (${line.count})`, value: formatMoney(line.amountPaisa) })),
    { label: t('money.expected'), value: formatMoney(summary.expectedPaisa), bold: true },
    ...(close
      ? [
          { label: t('money.counted'), value: formatMoney(close.countedPaisa), bold: true },
          { label: t('money.difference'), value: formatMoney(close.differencePaisa), bold: true },
        ]
      : []),
  ];
  const notes = close ? close.denominations.filter((d) => d.count > 0) : [];
  return (
    <div data-testid="cash-report-print">
      <ReceiptHeader shop={shop} title={t('money.print.cashTitle', { date: formatDate(day.businessDate) })} />
      <ReceiptRows rows={rows} />
      {summary.nonCash.length > 0 && (
        <>
          {subHeading(t('money.nonCash'))}
          <ReceiptRows rows={summary.nonCash.map((n) => ({ label: n.paymentType, value: formatMoney(n.amountPaisa) }))} />
        </>
      )}
      {notes.length > 0 && (
        <>
          {subHeading(t('money.notes'))}
          <ReceiptRows
            rows={notes.map((d) => ({
              label: `${formatMoney(d.valuePaisa)} \u00d7 ${d.count}`,
              value: formatMoney(noteTotal(d.valuePaisa, d.count)),
            }))}
          />
        </>
      )}
      {subHeading(t('money.movements'))}
      <table>
        <tbody>
          {day.movements.map((move, i) => (
            <tr key={i}>
              <td>{formatTime(move.at)}</td>
              <td>{t(`money.kinds.${move.kind}`)}</td>
              <td>
                <bdi>{[move.reference, move.party].filter(Boolean).join(' · ')}</bdi>
              </td>
              <td style={{ textAlign: 'end' }}>{formatMoney(move.amountPaisa)}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
