import { useTranslation } from 'react-i18next';

import type { Report } from '../../bridge/bindings.gen';
import { formatCell, isNegative, isNumericKind } from '../../lib/formatCell';
import { classNames } from '../../ui/classNames';
import { WindowedTable } from '../../ui/WindowedTable';
import { screenCellText } from './storedWords';

export interface ReportTableProps {
  report: Report;
  /** The report's name: it names the table's scrolling region. */
  title: string;
  headers: string[];
  /** A newer result is on its way: the table stays, dimmed. */
  loading: boolean;
}

/** The rows of the whole report, which the totals' first cell carries: an answer may hold only its first rows. */
export const reportRowCount = (report: Report) => {
  const counted = report.totals[0]?.text ?? '';
  return /^\d+$/.test(counted) ? Number(counted) : report.rows.length;
};

const align = (numeric: boolean) => (numeric ? 'text-end tabular-nums' : 'text-start');

/**
 * The report's rows under a sticky header, closed by the bold totals row. A year's bill list runs
 * to 100,000 rows or more, so only the rows in view are drawn; cells do not wrap, which keeps
 * every row one height.
 */
export function ReportTable({ report, title, headers, loading }: ReportTableProps) {
  const { t } = useTranslation();
  const numeric = report.columns.map((c) => isNumericKind(c.kind));
  return (
    <WindowedTable
      label={title}
      rowCount={report.rows.length}
      className={classNames('rounded-md border', loading && 'opacity-60')}
      tableProps={{ 'data-testid': 'report-table', className: 'w-full text-sm' }}
      head={headers.map((head, i) => (
        <th key={i} className={classNames('whitespace-nowrap px-3 py-2 font-medium', align(numeric[i]))}>
          {head}
        </th>
      ))}
      renderCells={(r) => {
        const row = report.rows[r];
        return report.columns.map((col, i) => (
          <td key={i} dir="auto" className={classNames('whitespace-nowrap px-3 py-1.5', align(numeric[i]), isNegative(row[i]) && 'text-destructive')}>
            {screenCellText(t, report.id, col, row[i])}
          </td>
        ));
      }}
      footRowProps={{ 'data-testid': 'report-totals', className: 'border-t font-semibold' }}
      foot={report.columns.map((col, i) => (
        <td key={i} className={classNames('whitespace-nowrap px-3 py-2', align(numeric[i]))}>
          {i === 0 ? t('reports.totalRows', { count: reportRowCount(report) }) : col.total ? formatCell(report.totals[i], col.kind) : ''}
        </td>
      ))}
    />
  );
}
