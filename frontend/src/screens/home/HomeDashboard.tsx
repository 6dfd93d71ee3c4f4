import { useQuery } from '@tanstack/react-query';
import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import type { AppStatus } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { CreditLine } from '../../ui/CreditLine';
import { AttentionList } from './AttentionList';
import { BestSellers } from './BestSellers';
import { BusinessTypeCard } from './BusinessTypeCard';
import { DashboardGraphs } from './DashboardGraphs';
import { DashboardStats } from './DashboardStats';

const refreshEveryMs = 60_000;

function SmallCard({ title, children, className }: { title: string; children: ReactNode; className?: string }) {
  return (
    <Card className={className}>
      <CardHeader className="pb-2">
        <CardTitle className="text-lg">{title}</CardTitle>
      </CardHeader>
      <CardContent>{children}</CardContent>
    </Card>
  );
}

/**
 * The start page: today's figures, the last 30 days, what needs attention and the week's best
 * sellers. The native answer already leaves out what this user may not see.
 */
export function HomeDashboard({ status }: { status: AppStatus }) {
  const { t } = useTranslation();
  // Refetched every minute while shown; the cache's timer pauses while the page is hidden.
  const dashboard = useQuery({ ...queries.dashboard(), staleTime: 0, refetchInterval: refreshEveryMs, refetchIntervalInBackground: false });
  const data = dashboard.data;

  return (
    <div className="mx-auto flex w-full max-w-[72rem] flex-col gap-4 p-6">
      <h1 data-testid="home-greeting" className="text-3xl font-semibold">
        {t('home.greeting', { name: status.session?.name ?? '' })}
      </h1>
      {dashboard.isError && <Alert variant="destructive">{errorText(t, dashboard.error)}</Alert>}
      {data?.stats && <DashboardStats stats={data.stats} />}
      {data && (
        <div className="grid grid-cols-1 gap-4 lg:grid-cols-[1fr_22rem]">
          <SmallCard title={t('dashboard.last30')} className="lg:self-start">
            <DashboardGraphs graphs={data.graphs} />
          </SmallCard>
          <div className="flex flex-col gap-4">
            <SmallCard title={t('dashboard.attention')}>
              <AttentionList attention={data.attention} />
            </SmallCard>
            <SmallCard title={t('dashboard.bestSellers')}>
              <BestSellers rows={data.bestSellers} />
            </SmallCard>
          </div>
        </div>
      )}
      <BusinessTypeCard status={status} />
      <p className="text-sm text-muted-foreground">
        {t('home.version')} <span data-testid="app-version">{status.appVersion}</span>
      </p>
      <CreditLine />
    </div>
  );
}
