import { useTranslation } from 'react-i18next';

import type { Report, ShopProfile } from '../bridge/bindings.gen';
import { formatCell, isNumericKind } from '../lib/formatCell';

export interface ReportPrintProps {
  report: Report;
  /** The column heads as the screen shows them, in column order. */
  headers: string[];
  shop: ShopProfile;
  title: string;
  subtitle: string;
}

// No tabular-nums: the typeface's digits are all one width already, and the feature's copies of
// them map to no character in the desktop window's PDF, whose text then lost every figure. A
// figure never breaks between its currency and its digits: the window's engine gave the names the
// room and printed "Rs." over each amount.
const cellStyle = (numeric: boolean) => ({
  textAlign: numeric ? ('end' as const) : ('start' as const),
  whiteSpace: numeric ? ('nowrap' as const) : undefined,
  padding: '1px 4px',
});

/** A report on paper: its name and dates, the shop, and the table with its totals row. */
export function ReportPrint({ report, headers, shop, title, subtitle }: ReportPrintProps) {
  const { t } = useTranslation();
  const numeric = report.columns.map((c) => isNumericKind(c.kind));
  return (
    <div data-testid="report-print" style={{ fontSize: '9pt' }}>
      <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'baseline', marginBottom: 6 }}>
        <div>
          <div style={{ fontSize: '1.4em', fontWeight: 'bold' }}>{title}</div>
          <div>{subtitle}</div>
        </div>
        <div style={{ textAlign: 'end' }}>
          <div dir="auto" style={{ fontWeight: 'bold' }}>
            {shop.shopName}
          </div>
          <div dir="auto">{shop.branchName}</div>
        </div>
      </div>
      <table style={{ width: '100%', borderCollapse: 'collapse' }}>
        <thead>
          <tr style={{ borderBottom: '1px solid #000' }}>
            {headers.map((head, i) => (
              <th key={i} style={cellStyle(numeric[i])}>
                {head}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {report.rows.map((row, r) => (
            <tr key={r}>
              {report.columns.map((col, i) => (
                // In the page's direction, as the bill prints an item: an Urdu name's code then
                // follows it with its brackets unmirrored, which the engines' PDFs name alike
                // (a mirrored bracket each names after another character).
                <td key={i} style={cellStyle(numeric[i])}>
                  {formatCell(row[i], col.kind)}
                </td>
              ))}
            </tr>
          ))}
        </tbody>
        <tfoot>
          <tr style={{ borderTop: '1px solid #000', fontWeight: 'bold' }}>
            {report.columns.map((col, i) => (
              <td key={i} style={cellStyle(numeric[i])}>
                {i === 0 ? t('reports.totalRows', { count: report.rows.length }) : col.total ? formatCell(report.totals[i], col.kind) : ''}
              </td>
            ))}
          </tr>
        </tfoot>
      </table>
    </div>
  );
}
