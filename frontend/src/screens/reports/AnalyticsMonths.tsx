import { useTranslation } from 'react-i18next';

import type { MonthTrend } from '../../bridge/bindings.gen';
import { formatMoney, formatNumber } from '../../i18n/format';

const num = 'px-3 py-1.5 text-end tabular-nums';

/** Month by month; the gross-profit column only for whoever may see cost. */
export function AnalyticsMonths({ months }: { months: MonthTrend[] }) {
  const { t } = useTranslation();
  const withProfit = months.some((m) => m.grossProfitPaisa !== null);
  const heads = [
    t('reports.cols.invoices'),
    t('reports.cols.sales'),
    t('analytics.average'),
    ...(withProfit ? [t('reports.cols.grossProfit')] : []),
    t('analytics.customers'),
    t('analytics.new'),
    t('analytics.returning'),
  ];
  return (
    <table data-testid="analytics-months" className="w-full text-sm">
      <thead className="bg-muted">
        <tr>
          <th className="px-3 py-2 text-start font-medium">{t('reports.cols.month')}</th>
          {heads.map((head) => (
            <th key={head} className="px-3 py-2 text-end font-medium">
              {head}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {months.map((m) => (
          <tr key={m.month} className="border-t">
            <td className="px-3 py-1.5">{m.month}</td>
            <td className={num}>{formatNumber(m.invoices, 0)}</td>
            <td className={num}>{formatMoney(m.salesPaisa)}</td>
            <td className={num}>{formatMoney(m.averagePaisa)}</td>
            {/* A month without a figure among months with one is left blank rather than shown as zero. */}
            {withProfit && <td className={num}>{m.grossProfitPaisa === null ? '' : formatMoney(m.grossProfitPaisa)}</td>}
            <td className={num}>{formatNumber(m.customers, 0)}</td>
            <td className={num}>{formatNumber(m.newCustomers, 0)}</td>
            <td className={num}>{formatNumber(m.customers - m.newCustomers, 0)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
