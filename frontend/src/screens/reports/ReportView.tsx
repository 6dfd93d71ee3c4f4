import { useQueryClient } from '@tanstack/react-query';
import { Printer } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { Report, ReportId, ReportInfo } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { ReportPrint } from '../../print/ReportPrint';
import { usePrint } from '../../print/usePrint';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { saveFileDialog } from '../../ui/shell';
import { DatePresetBar } from './DatePresetBar';
import { DateRangeInputs } from './DateRangeInputs';
import { exportFileName, reportPageSize, reportSubtitle, type ExportExtension } from './reportExport';
import { presetRange, type DatePreset, type DateRange } from './reportDates';
import { ReportFilterSelects } from './ReportFilterSelects';
import { reportFilter, reportFilterFields, type FilterChoices } from './reportFilters';
import { ReportList } from './ReportList';
import { ReportTable } from './ReportTable';
import { useReportInTwoSteps } from './useReportInTwoSteps';

const shopFreshForMs = 60_000;

interface Message {
  ok: boolean;
  text: string;
}

export interface ReportViewProps {
  reports: ReportInfo[];
  /** The shop's business date. */
  today: string;
}

/** The fixed reports: a list by group, and the chosen one with its dates, filters, table, print and export. */
export function ReportView({ reports, today }: ReportViewProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const print = usePrint();
  const [id, setId] = useState<ReportId>(reports[0]?.id ?? 'sales');
  const [preset, setPreset] = useState<DatePreset>('today');
  const [range, setRange] = useState<DateRange>({ from: today, to: today });
  const [choices, setChoices] = useState<FilterChoices>({});
  const [message, setMessage] = useState<Message | null>(null);

  const info = reports.find((r) => r.id === id);
  const undated = info?.undated ?? false;
  const title = t(`reports.names.${id}`);
  const subtitle = reportSubtitle(t, undated, range, today);
  const filter = reportFilter(id, range, choices);

  const loaded = useReportInTwoSteps(id, filter);
  const report: Report | undefined = loaded.report;
  const headers = report?.columns.map((c) => t(`reports.cols.${c.key}`)) ?? [];

  const choosePreset = (next: DatePreset) => {
    setPreset(next);
    setRange(presetRange(next, today, range));
  };

  const chooseReport = (next: ReportId) => {
    setId(next);
    setMessage(null);
  };

  // A year's sales take seconds to write: the export buttons wait for it, so that the wait shows
  // and a second click does not queue another file behind the first.
  const [exporting, setExporting] = useState(false);

  const exportAs = async (extension: ExportExtension) => {
    if (!report) return;
    setMessage(null);
    setExporting(true);
    try {
      const path = await saveFileDialog({
        defaultPath: exportFileName(id, range, extension),
        filters: [{ name: extension.toUpperCase(), extensions: [extension] }],
      });
      if (!path) return;
      const labels = { title, subtitle, headers, total: t('reports.total') };
      const count = await api.exportReport(id, filter, extension, labels, path);
      setMessage({ ok: true, text: t('csv.exported', { count, path }) });
    } catch (e) {
      setMessage({ ok: false, text: errorText(t, e) });
    } finally {
      setExporting(false);
    }
  };

  const printReport = async () => {
    if (!report) return;
    setMessage(null);
    try {
      // A printout holds every row: with only the first rows in, it waits for the rest.
      const whole = loaded.complete ? report : await queryClient.fetchQuery({ ...queries.report(id, filter), staleTime: 0 });
      const shop = await queryClient.fetchQuery({ ...queries.shopProfile(), staleTime: shopFreshForMs });
      await print(
        <ReportPrint report={whole} headers={headers} shop={shop.profile} title={title} subtitle={subtitle} />,
        reportPageSize(whole.columns.length),
      );
    } catch (e) {
      // A printout that fails says so: the shopkeeper would otherwise wait for paper that never comes.
      setMessage({ ok: false, text: errorText(t, e) });
    }
  };

  return (
    <div className="flex min-h-0 flex-1 gap-6">
      <ReportList reports={reports} selected={id} onSelect={chooseReport} />
      <section className="flex min-h-0 min-w-0 flex-1 flex-col gap-3">
        <div className="flex flex-wrap items-baseline gap-3">
          <h2 className="text-2xl font-semibold">{title}</h2>
          <span data-testid="report-subtitle" className="text-muted-foreground">
            {subtitle}
          </span>
          {report && (
            <div className="ms-auto flex gap-2">
              <Button variant="outline" size="sm" onClick={() => void printReport()}>
                <Printer className="h-4 w-4" aria-hidden="true" />
                {t('pos.print')}
              </Button>
              <Button variant="outline" size="sm" disabled={exporting} onClick={() => void exportAs('csv')}>
                CSV
              </Button>
              <Button variant="outline" size="sm" disabled={exporting} onClick={() => void exportAs('xlsx')}>
                Excel
              </Button>
            </div>
          )}
        </div>
        {!undated && (
          <div className="flex flex-wrap items-center gap-3">
            <DatePresetBar value={preset} onChange={choosePreset} />
            {preset === 'custom' && <DateRangeInputs range={range} today={today} onChange={setRange} />}
          </div>
        )}
        <ReportFilterSelects fields={reportFilterFields[id]} choices={choices} onChange={setChoices} />
        {message && (
          <Alert variant={message.ok ? 'default' : 'destructive'} className="break-all">
            {message.text}
          </Alert>
        )}
        {loaded.error != null && <Alert variant="destructive">{errorText(t, loaded.error)}</Alert>}
        {report?.costHidden && <p className="text-sm text-muted-foreground">{t('reports.costHidden')}</p>}
        {report && <ReportTable report={report} title={title} headers={headers} loading={loaded.stale} />}
        {report && report.rows.length === 0 && <p className="text-muted-foreground">{t('reports.empty')}</p>}
      </section>
    </div>
  );
}
