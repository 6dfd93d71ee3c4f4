import { useTranslation } from 'react-i18next';

import type { Report } from '../../bridge/bindings.gen';
import { classNames } from '../../ui/classNames';
import { formatCell, isNegative, isNumericKind } from './formatCell';
import { screenCellText } from './storedWords';

export interface ReportTableProps {
  report: Report;
  headers: string[];
  /** A newer result is on its way: the table stays, dimmed. */
  loading: boolean;
}

const align = (numeric: boolean) => (numeric ? 'text-end tabular-nums' : 'text-start');

/** The report's rows under a sticky header, closed by the bold totals row. */
export function ReportTable({ report, headers, loading }: ReportTableProps) {
  const { t } = useTranslation();
  const numeric = report.columns.map((c) => isNumericKind(c.kind));
  return (
    <div className={classNames('min-h-0 overflow-auto rounded-md border', loading && 'opacity-60')}>
      <table data-testid="report-table" className="w-full text-sm">
        <thead className="sticky top-0 bg-muted">
          <tr>
            {headers.map((head, i) => (
              <th key={i} className={classNames('whitespace-nowrap px-3 py-2 font-medium', align(numeric[i]))}>
                {head}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {report.rows.map((row, r) => (
            <tr key={r} className="border-t">
              {report.columns.map((col, i) => (
                <td
                  key={i}
                  dir="auto"
                  className={classNames('px-3 py-1.5', align(numeric[i]), isNegative(row[i]) && 'text-destructive')}
                >
                  {screenCellText(t, report.id, col, row[i])}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
        <tfoot className="sticky bottom-0 bg-muted">
          <tr data-testid="report-totals" className="border-t font-semibold">
            {report.columns.map((col, i) => (
              <td key={i} className={classNames('whitespace-nowrap px-3 py-2', align(numeric[i]))}>
                {i === 0 ? t('reports.totalRows', { count: report.rows.length }) : col.total ? formatCell(report.totals[i], col.kind) : ''}
              </td>
            ))}
          </tr>
        </tfoot>
      </table>
    </div>
  );
}
