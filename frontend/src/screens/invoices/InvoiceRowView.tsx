import type { KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { InvoiceRow } from '../../bridge/bindings.gen';
import { formatDate, formatTime } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { classNames } from '../../ui/classNames';

export interface InvoiceRowViewProps {
  row: InvoiceRow;
  /** More than one day is listed: the time alone would not say when. */
  showDate: boolean;
  showVehicle: boolean;
  onOpen: (id: number) => void;
}

/** One stored invoice; a click or Enter opens it. Deleted invoices stay listed, struck through. */
export function InvoiceRowView({ row, showDate, showVehicle, onOpen }: InvoiceRowViewProps) {
  const { t } = useTranslation();
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key !== 'Enter') return;
    // Without this the same keystroke goes on to press whatever the opened invoice focuses.
    e.preventDefault();
    onOpen(row.id);
  };

  return (
    <tr
      tabIndex={0}
      data-testid="invoice-row"
      onClick={() => onOpen(row.id)}
      onKeyDown={onKeyDown}
      className={classNames(
        'cursor-pointer border-b hover:bg-accent focus-visible:bg-accent focus-visible:outline-none',
        row.deleted && 'text-muted-foreground line-through',
      )}
    >
      <td className="py-2 pe-3 font-mono">{row.invoiceNo}</td>
      <td className="py-2 pe-3 tabular whitespace-nowrap">
        {showDate && `${formatDate(row.businessDate)} `}
        {formatTime(row.createdAt)}
      </td>
      <td className="py-2 pe-3">
        {row.customerName ? <span dir="auto">{row.customerName}</span> : <span className="text-muted-foreground">{t('pos.walkin')}</span>}
        {row.customerPhone && <span className="ms-2 font-mono text-sm text-muted-foreground">{row.customerPhone}</span>}
      </td>
      {showVehicle && (
        <td className="py-2 pe-3" dir="auto">
          {row.regNo}
        </td>
      )}
      <td className="py-2 pe-3 text-end tabular">{row.items}</td>
      <td className="py-2 pe-3 text-end tabular">
        {formatMoney(row.totalPaisa)}
        {row.returnedPaisa > 0 && <div className="text-sm text-destructive">−{formatMoney(row.returnedPaisa)}</div>}
      </td>
      <td className="py-2 pe-3 text-end tabular text-destructive">{row.creditPaisa > 0 && formatMoney(row.creditPaisa)}</td>
      <td className="py-2 pe-3" dir="auto">
        {row.createdByName}
      </td>
    </tr>
  );
}
