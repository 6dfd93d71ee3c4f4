import { useTranslation } from 'react-i18next';

import type { Report } from '../../bridge/bindings.gen';
import { formatCell, isNumericKind } from '../../lib/formatCell';
import { classNames } from '../../ui/classNames';

/** The brands report of the range, without its totals row. */
export function BrandPerformance({ report }: { report: Report }) {
  const { t } = useTranslation();
  const align = (i: number) => (isNumericKind(report.columns[i].kind) ? 'text-end tabular-nums' : 'text-start');
  return (
    <table data-testid="brand-performance" className="w-full text-sm">
      <thead className="bg-muted">
        <tr>
          {report.columns.map((col, i) => (
            <th key={col.key} className={classNames('px-3 py-2 font-medium', align(i))}>
              {t(`reports.cols.${col.key}`)}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {report.rows.map((row, r) => (
          <tr key={r} className="border-t">
            {report.columns.map((col, i) => (
              <td key={col.key} dir="auto" className={classNames('px-3 py-1.5', align(i))}>
                {formatCell(row[i], col.kind)}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}
