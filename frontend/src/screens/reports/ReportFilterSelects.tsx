import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import type { CustomerFilter } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { useStatus } from '../../app/StatusContext';
import { useTerm } from '../../app/useTerm';
import { NativeSelect } from '../../ui/NativeSelect';
import type { FilterChoices, FilterField } from './reportFilters';

const customerList: CustomerFilter = {
  q: '',
  kind: null,
  salesPersonId: null,
  outstanding: false,
  dormantDays: null,
  today: null,
  includeInactive: true,
  limit: 300,
  offset: 0,
};

interface Option {
  id: number;
  name: string;
}

export interface ReportFilterSelectsProps {
  fields: readonly FilterField[];
  choices: FilterChoices;
  onChange: (choices: FilterChoices) => void;
}

/** The selects of the filters a report offers; each list is loaded only when a report offers it. */
export function ReportFilterSelects({ fields, choices, onChange }: ReportFilterSelectsProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const status = useStatus();
  const wants = (...some: FilterField[]) => some.some((f) => fields.includes(f));
  const customers = useQuery({ ...queries.customers(customerList), enabled: wants('customer') });
  const staff = useQuery({ ...queries.staff(true), enabled: wants('staff') });
  const lookups = useQuery({ ...queries.productLookups(), enabled: wants('category', 'brand', 'supplier') });

  const options: Record<FilterField, Option[]> = {
    customer: customers.data?.rows.map((c) => ({ id: c.id, name: c.name })) ?? [],
    user: status?.users.map((u) => ({ id: u.id, name: u.name })) ?? [],
    staff: staff.data?.map((s) => ({ id: s.id, name: s.data.name })) ?? [],
    category: lookups.data?.categories.map((c) => ({ id: c.id, name: c.parentId === null ? c.name : `— ${c.name}` })) ?? [],
    brand: lookups.data?.brands.map((b) => ({ id: b.id, name: b.name })) ?? [],
    supplier: lookups.data?.suppliers.map((s) => ({ id: s.id, name: s.name })) ?? [],
  };
  const label = (field: FilterField) => (field === 'customer' ? term('customer') : t(`reports.filters.${field}`));
  const allEntry = (field: FilterField) =>
    field === 'customer' ? t('reports.allOf', { what: term('customers').toLowerCase() }) : t(`reports.filtersAll.${field}`);

  const choose = (field: FilterField, text: string) => {
    const next = { ...choices };
    if (text === '') delete next[field];
    else next[field] = Number(text);
    onChange(next);
  };

  if (fields.length === 0) return null;
  return (
    <div className="flex flex-wrap gap-2">
      {fields.map((field) => (
        <NativeSelect
          key={field}
          aria-label={label(field)}
          className="w-48"
          value={choices[field] ?? ''}
          onChange={(e) => choose(field, e.target.value)}
        >
          <option value="">{allEntry(field)}</option>
          {options[field].map((o) => (
            <option key={o.id} value={o.id} dir="auto">
              {o.name}
            </option>
          ))}
        </NativeSelect>
      ))}
    </div>
  );
}
