import { useTranslation } from 'react-i18next';

import type { DueRow } from '../../bridge/bindings.gen';
import { DueRowView } from './DueRowView';
import { isCustomerKind, type DueKind } from './dueKinds';

export interface DueTableProps {
  kind: DueKind;
  rows: readonly DueRow[];
  /** Whether an answer has come; the empty note waits for it. */
  loaded: boolean;
  onCopyPhone: (phone: string) => void;
}

/** The list's columns, which name the third and fifth by the kind, and one row per person. */
export function DueTable({ kind, rows, loaded, onCopyPhone }: DueTableProps) {
  const { t } = useTranslation();
  const headings = [
    { key: 'customer' },
    { key: 'phone' },
    { key: isCustomerKind(kind) ? 'lastVisit' : 'item' },
    { key: 'dueDate' },
    { key: kind === 'credit_due' ? 'amount' : 'dueKm', end: true },
    { key: 'lastOutcome' },
    { key: 'action' },
  ];

  return (
    <div>
      <table className="w-full" data-testid="due-list">
        <thead>
          <tr className="border-b text-sm text-muted-foreground">
            {headings.map((h) => (
              <th key={h.key} className={h.end ? 'py-2 pe-3 text-end font-medium' : 'py-2 pe-3 text-start font-medium'}>
                {t(`due.cols.${h.key}`)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <DueRowView key={row.id} row={row} kind={kind} onCopyPhone={onCopyPhone} />
          ))}
        </tbody>
      </table>
      {loaded && rows.length === 0 && <p className="py-8 text-center text-muted-foreground">{t('due.empty')}</p>}
    </div>
  );
}
