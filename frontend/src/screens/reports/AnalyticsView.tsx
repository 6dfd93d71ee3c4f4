import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatMoney, formatNumber } from '../../i18n/format';
import { repeatRateText } from '../../lib/formatCell';
import { Alert } from '../../ui/Alert';
import { BarChart } from '../../ui/BarChart';
import { AnalyticsMonths } from './AnalyticsMonths';
import { AnalyticsTile } from './AnalyticsTile';
import { BrandPerformance } from './BrandPerformance';
import { DateRangeInputs } from './DateRangeInputs';
import { analyticsStart, type DateRange } from './reportDates';
import { TopCustomers } from './TopCustomers';

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="flex min-w-0 flex-col gap-2">
      <h2 className="text-lg font-semibold">{title}</h2>
      {children}
    </section>
  );
}

/** A year or so of trade at a glance: headline figures, months, best customers and brands. */
export function AnalyticsView({ today }: { today: string }) {
  const { t } = useTranslation();
  const [range, setRange] = useState<DateRange>(() => ({ from: analyticsStart(today), to: today }));
  const filter = { dateFrom: range.from, dateTo: range.to };
  const result = useQuery({ ...queries.analytics(filter), staleTime: 0, placeholderData: keepPreviousData });
  const data = result.data;

  return (
    <div className="flex min-h-0 flex-1 flex-col gap-4 overflow-y-auto">
      <DateRangeInputs range={range} today={today} onChange={setRange} />
      {result.isError && <Alert variant="destructive">{errorText(t, result.error)}</Alert>}
      {data && (
        <>
          <div data-testid="analytics-tiles" className="grid grid-cols-2 gap-3 lg:grid-cols-4">
            <AnalyticsTile label={t('analytics.sales')} value={formatMoney(data.salesPaisa)} />
            <AnalyticsTile label={t('analytics.average')} value={formatMoney(data.averagePaisa)} />
            <AnalyticsTile label={t('analytics.customers')} value={formatNumber(data.customers, 0)} />
            <AnalyticsTile label={t('analytics.repeat')} value={repeatRateText(data.repeatRateBp)} />
          </div>
          <Section title={t('analytics.monthly')}>
            <BarChart
              points={data.months.map((m) => ({ label: m.month, value: m.salesPaisa }))}
              format={formatMoney}
              label={t('analytics.monthly')}
            />
            <AnalyticsMonths months={data.months} />
          </Section>
          <div className="grid grid-cols-1 gap-6 lg:grid-cols-2">
            <Section title={t('analytics.topCustomers')}>
              <TopCustomers customers={data.topCustomers} />
            </Section>
            <Section title={t('analytics.brands')}>
              <BrandPerformance report={data.brands} />
            </Section>
          </div>
        </>
      )}
    </div>
  );
}
