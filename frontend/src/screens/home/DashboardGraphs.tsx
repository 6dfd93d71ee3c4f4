import { Sparkles } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { DashGraphs } from '../../bridge/bindings.gen';
import { formatMoney, formatNumber } from '../../i18n/format';
import { BarChart } from '../../ui/BarChart';

const plain = (value: number) => formatNumber(value, 0);

/** The last 30 days: sales and customers served, or a notice when this user's graphs are off. */
export function DashboardGraphs({ graphs }: { graphs: DashGraphs | null }) {
  const { t } = useTranslation();
  if (!graphs) {
    return (
      <p className="flex items-center gap-2 text-sm text-muted-foreground">
        <Sparkles className="h-4 w-4" aria-hidden="true" />
        {t('dashboard.graphsOff')}
      </p>
    );
  }
  return (
    <div className="grid grid-cols-1 gap-4 sm:grid-cols-2">
      <div>
        <div className="mb-1 text-sm text-muted-foreground">{t('dashboard.salesChart')}</div>
        <BarChart points={graphs.sales} format={formatMoney} label={t('dashboard.salesChart')} />
      </div>
      <div>
        <div className="mb-1 text-sm text-muted-foreground">{t('dashboard.customersServed')}</div>
        <BarChart points={graphs.customers} format={plain} label={t('dashboard.customersServed')} />
      </div>
    </div>
  );
}
