import type { KeyboardEvent, RefObject } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../app/StatusContext';
import { useTerm } from '../../app/useTerm';
import type { InvoiceRow } from '../../bridge/bindings.gen';
import { InvoiceRowView } from './InvoiceRowView';

export interface InvoiceTableProps {
  rows: readonly InvoiceRow[];
  showDate: boolean;
  /** Whether an answer has come; the empty note waits for it. */
  loaded: boolean;
  onOpen: (id: number) => void;
  /** The list's rows, for the search box to move the focus into. */
  bodyRef: RefObject<HTMLTableSectionElement | null>;
}

/** The arrows move the focus from row to row. */
function moveBetweenRows(e: KeyboardEvent<HTMLTableSectionElement>) {
  if (e.key !== 'ArrowDown' && e.key !== 'ArrowUp') return;
  const row = (e.target as HTMLElement).closest('tr');
  const next = e.key === 'ArrowDown' ? row?.nextElementSibling : row?.previousElementSibling;
  if (!(next instanceof HTMLElement)) return;
  e.preventDefault();
  next.focus();
}

export function InvoiceTable({ rows, showDate, loaded, onOpen, bodyRef }: InvoiceTableProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const showVehicle = useModule('vehicles');
  const headings = [
    { label: t('sales.no') },
    { label: t('sales.when') },
    { label: term('customer') },
    ...(showVehicle ? [{ label: term('vehicle') }] : []),
    { label: t('sales.items'), end: true },
    { label: t('sales.total'), end: true },
    { label: t('sales.credit'), end: true },
    { label: t('sales.by') },
  ];

  return (
    <div>
      <table className="w-full" data-testid="invoice-list">
        <thead className="sticky top-0 bg-background">
          <tr className="border-b text-sm text-muted-foreground">
            {headings.map((h) => (
              <th key={h.label} className={h.end ? 'py-2 pe-3 text-end font-medium' : 'py-2 pe-3 text-start font-medium'}>
                {h.label}
              </th>
            ))}
          </tr>
        </thead>
        <tbody ref={bodyRef} onKeyDown={moveBetweenRows}>
          {rows.map((row) => (
            <InvoiceRowView key={row.id} row={row} showDate={showDate} showVehicle={showVehicle} onOpen={onOpen} />
          ))}
        </tbody>
      </table>
      {loaded && rows.length === 0 && <p className="py-8 text-center text-muted-foreground">{t('sales.empty')}</p>}
    </div>
  );
}
