import type { KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule, useStatus } from '../../app/StatusContext';
import { CheckRow } from '../../ui/CheckRow';
import { DateField } from '../../ui/DateField';
import { FaultRow } from '../../ui/FaultRow';
import { Label } from '../../ui/Label';
import { SearchInput } from '../../ui/SearchInput';
import type { ListFields } from './invoiceList';

export interface InvoiceFiltersProps {
  fields: ListFields;
  onChange: (patch: Partial<ListFields>) => void;
  /** Keys pressed in the search box: Enter and the arrows lead from it into the list. */
  onSearchKeyDown: (e: KeyboardEvent) => void;
}

/** Search, the date range (each end bounded by the other) and, for owners, deleted invoices. */
export function InvoiceFilters({ fields, onChange, onSearchKeyDown }: InvoiceFiltersProps) {
  const { t } = useTranslation();
  const vehicles = useModule('vehicles');
  const admin = useStatus()?.session?.role === 'admin';

  return (
    <div className="flex flex-wrap items-end gap-4">
      <div className="min-w-72 flex-1" onKeyDown={onSearchKeyDown}>
        <SearchInput
          autoFocus
          value={fields.q}
          onChange={(q) => onChange({ q })}
          placeholder={t(vehicles ? 'sales.searchVehicle' : 'sales.search')}
        />
      </div>
      {/* The two boxes' error lines stand under both, at their width. */}
      <FaultRow className="flex items-end gap-4">
        <div className="grid gap-1">
          <Label htmlFor="sales-from">{t('sales.from')}</Label>
          <DateField
            id="sales-from"
            required
            className="w-48"
            value={fields.dateFrom}
            max={fields.dateTo}
            onChange={(iso) => iso && onChange({ dateFrom: iso })}
          />
        </div>
        <div className="grid gap-1">
          <Label htmlFor="sales-to">{t('sales.to')}</Label>
          <DateField
            id="sales-to"
            required
            className="w-48"
            value={fields.dateTo}
            min={fields.dateFrom}
            onChange={(iso) => iso && onChange({ dateTo: iso })}
          />
        </div>
      </FaultRow>
      {admin && (
        <CheckRow
          id="sales-deleted"
          className="pb-2"
          label={t('sales.showDeleted')}
          checked={fields.includeDeleted}
          onChange={(includeDeleted) => onChange({ includeDeleted })}
        />
      )}
    </div>
  );
}
