import { useTranslation } from 'react-i18next';

import type { DashStats } from '../../bridge/bindings.gen';
import { formatMoney, formatNumber } from '../../i18n/format';
import { StatBox } from './StatBox';

/** Today's six figures; the sixth is the gross profit, or the returns for whoever may not see cost. */
export function DashboardStats({ stats }: { stats: DashStats }) {
  const { t } = useTranslation();
  const last =
    stats.grossProfitPaisa !== null
      ? { label: t('dashboard.profit'), value: formatMoney(stats.grossProfitPaisa) }
      : { label: t('dashboard.returns'), value: formatMoney(stats.returnsPaisa) };
  return (
    <div data-testid="dashboard-stats" className="grid grid-cols-1 gap-3 sm:grid-cols-3 lg:grid-cols-6">
      <StatBox label={t('dashboard.sales')} value={formatMoney(stats.salesPaisa)} strong />
      <StatBox label={t('dashboard.invoices')} value={formatNumber(stats.invoices, 0)} />
      <StatBox label={t('dashboard.average')} value={formatMoney(stats.averagePaisa)} />
      <StatBox label={t('dashboard.cash')} value={formatMoney(stats.cashExpectedPaisa)} />
      <StatBox label={t('dashboard.receivables')} value={formatMoney(stats.receivablesPaisa)} />
      <StatBox label={last.label} value={last.value} />
    </div>
  );
}
