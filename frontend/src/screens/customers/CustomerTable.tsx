import type { KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { CustomerRow } from '../../bridge/bindings.gen';
import { useTerm } from '../../app/useTerm';
import { formatDate } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';

export interface CustomerTableProps {
  rows: CustomerRow[];
  vehiclesOn: boolean;
  canMerge: boolean;
  canDelete: boolean;
  onAccount: (row: CustomerRow) => void;
  onEdit: (row: CustomerRow) => void;
  onMerge: (row: CustomerRow) => void;
  onDelete: (row: CustomerRow) => void;
}

const joined = (parts: string[]) => parts.filter((part) => part !== '').join(', ');

/** The customers list; a row opens its editor on a double click or Enter, like "Edit". */
export function CustomerTable({ rows, vehiclesOn, canMerge, canDelete, onAccount, onEdit, onMerge, onDelete }: CustomerTableProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const onRowKey = (e: KeyboardEvent<HTMLTableRowElement>, row: CustomerRow) => {
    if (e.key !== 'Enter' || e.target !== e.currentTarget) return;
    e.preventDefault();
    onEdit(row);
  };

  return (
    <table data-testid="customer-table" className="w-full text-sm">
      <thead className="sticky top-0 z-10 bg-background">
        <tr className="border-b text-muted-foreground">
          <th className="px-2 py-2 text-start font-medium">{t('customers.name')}</th>
          <th className="px-2 py-2 text-start font-medium">{t('customers.phone')}</th>
          {vehiclesOn && <th className="px-2 py-2 text-start font-medium">{term('vehicles')}</th>}
          <th className="px-2 py-2 text-start font-medium">{t('customers.city')}</th>
          <th className="px-2 py-2 text-start font-medium">{t('customers.lastVisit')}</th>
          <th className="px-2 py-2 text-end font-medium">{t('customers.balance')}</th>
          <th />
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr
            key={row.id}
            tabIndex={0}
            onDoubleClick={() => onEdit(row)}
            onKeyDown={(e) => onRowKey(e, row)}
            className="border-b hover:bg-accent/50 focus-visible:bg-accent focus-visible:outline-none"
          >
            <td className="px-2 py-1.5">
              <span dir="auto" className="font-medium">
                {row.name}
              </span>
              {row.companyName && (
                <span dir="auto" className="ms-2 text-muted-foreground">
                  {row.companyName}
                </span>
              )}
            </td>
            <td className="px-2 py-1.5 font-mono text-xs">{row.phone}</td>
            {vehiclesOn && <td className="px-2 py-1.5 font-mono text-xs">{row.vehicles.join(', ')}</td>}
            <td dir="auto" className="px-2 py-1.5">
              {joined([row.area, row.city])}
            </td>
            <td className="px-2 py-1.5 tabular">{row.lastVisitDate ? formatDate(row.lastVisitDate) : '—'}</td>
            <td
              className={classNames(
                'px-2 py-1.5 text-end tabular',
                row.balancePaisa > 0 && 'font-bold text-destructive',
                row.balancePaisa < 0 && 'text-success',
              )}
            >
              {formatMoney(row.balancePaisa)}
            </td>
            <td className="px-2 py-1 text-end whitespace-nowrap">
              <Button size="sm" variant="ghost" onClick={() => onAccount(row)}>
                {t('money.account')}
              </Button>
              <Button size="sm" variant="ghost" onClick={() => onEdit(row)}>
                {t('common.edit')}
              </Button>
              {canMerge && (
                <Button size="sm" variant="ghost" onClick={() => onMerge(row)}>
                  {t('customers.merge')}
                </Button>
              )}
              {canDelete && (
                <Button size="sm" variant="ghost" className="text-destructive" onClick={() => onDelete(row)}>
                  {t('common.delete')}
                </Button>
              )}
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
