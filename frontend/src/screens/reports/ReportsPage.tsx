import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router-dom';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { useStatus } from '../../app/StatusContext';
import { Alert } from '../../ui/Alert';
import { TabBar } from '../../ui/TabBar';
import { AnalyticsView } from './AnalyticsView';
import { ReportView } from './ReportView';

type ReportsTab = 'reports' | 'analytics';

/** The reports screen: the fixed reports and, for those who may see them, the analytics. */
export function ReportsPage() {
  const { t } = useTranslation();
  const status = useStatus();
  const [params, setParams] = useSearchParams();
  const admin = status?.session?.role === 'admin';
  const tabs: ReportsTab[] = admin || status?.permissions?.canSeeAnalytics === true ? ['reports', 'analytics'] : ['reports'];
  const asked = params.get('tab');
  const tab: ReportsTab = tabs.find((id) => id === asked) ?? 'reports';

  const context = useQuery(queries.posContext());
  const list = useQuery(queries.reports());
  const failure = context.error ?? list.error;
  const today = context.data?.today;

  let body = null;
  if (tab === 'analytics' && today) body = <AnalyticsView today={today} />;
  else if (tab === 'reports' && today && list.data) body = <ReportView reports={list.data} today={today} />;

  return (
    <div className="flex h-full min-h-0 flex-col gap-4 p-6">
      <h1 className="text-3xl font-semibold">{t('reports.title')}</h1>
      {tabs.length > 1 && (
        <TabBar
          label={t('reports.title')}
          value={tab}
          onChange={(id) => setParams({ tab: id }, { replace: true })}
          tabs={tabs.map((id) => ({ id, label: t(`reports.tabs.${id}`) }))}
        />
      )}
      {failure && <Alert variant="destructive">{errorText(t, failure)}</Alert>}
      {body}
    </div>
  );
}
