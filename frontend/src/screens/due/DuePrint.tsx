import { useTranslation } from 'react-i18next';

import type { DueList } from '../../bridge/bindings.gen';
import { formatDate } from '../../i18n/dates';
import { amountOrKm } from './amountOrKm';

export interface DuePrintProps {
  title: string;
  list: DueList;
  shopName: string;
}

const headings = ['customer', 'phone', 'regNo', 'item', 'dueDate', 'dueKmOrAmount', 'lastOutcome'] as const;

/** The call list on A4: the kind and its last due date, the shop, and one line per person. */
export function DuePrint({ title, list, shopName }: DuePrintProps) {
  const { t } = useTranslation();
  return (
    <div data-testid="due-print" style={{ fontSize: '9pt' }}>
      <div style={{ display: 'flex', justifyContent: 'space-between', alignItems: 'baseline', marginBottom: 6 }}>
        <div>
          <div style={{ fontSize: '1.4em', fontWeight: 'bold' }}>{title}</div>
          <div>{t('due.printSubtitle', { date: formatDate(list.dateTo) })}</div>
        </div>
        <div dir="auto" style={{ fontWeight: 'bold' }}>
          {shopName}
        </div>
      </div>
      <table>
        <thead>
          <tr>
            {headings.map((col) => (
              <th key={col} style={{ textAlign: 'start' }}>
                {t(`due.cols.${col}`)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {list.rows.map((row) => (
            <tr key={row.id}>
              <td dir="auto">{row.customer}</td>
              <td>{row.phone}</td>
              <td>{row.regNo ?? ''}</td>
              <td dir="auto">{row.vehicle ?? row.product ?? ''}</td>
              <td>{formatDate(row.dueDate)}</td>
              <td>{amountOrKm(row, false)}</td>
              <td>{row.lastOutcome ? t(`due.outcomes.${row.lastOutcome}`) : ''}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
