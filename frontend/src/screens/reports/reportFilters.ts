// Which filters each report offers, and the filter record sent for the report on screen.

import type { ReportFilter, ReportId } from '../../bridge/bindings.gen';
import type { DateRange } from './reportDates';

export const filterFields = ['customer', 'user', 'staff', 'category', 'brand', 'supplier'] as const;

export type FilterField = (typeof filterFields)[number];

/** The chosen id per filter, kept by filter name while the user moves between reports. */
export type FilterChoices = Partial<Record<FilterField, number>>;

const all = filterFields;
const people: readonly FilterField[] = ['customer', 'user', 'staff'];

export const reportFilterFields: Record<ReportId, readonly FilterField[]> = {
  sales: people,
  daily: all,
  categories: all,
  products: all,
  brands: all,
  customers: people,
  discounts: people,
  tax: people,
  returns: people,
  purchases: ['supplier'],
  supplier_sales: all,
  supplier_payments: ['supplier'],
  liabilities: ['supplier'],
  receivables: ['customer'],
  recovery: ['customer', 'user'],
  expenses: [],
  revenue: [],
  cash: [],
  commission: ['staff'],
  profit_loss: all,
  stock_value: ['category', 'brand', 'supplier'],
  serials: [],
  tyre_sizes: all,
  parts_by_vehicle: all,
  wash_packages: people,
  memberships: people,
  labour: people,
  targets: ['staff'],
  coupons: people,
  loyalty: people,
  exchanges: ['customer', 'user'],
  variants: all,
};

/** The range and, for each filter this report offers, the choice made (a choice for another report is left out). */
export function reportFilter(id: ReportId, range: DateRange, choices: FilterChoices): ReportFilter {
  const offered = reportFilterFields[id];
  const pick = (field: FilterField) => (offered.includes(field) ? (choices[field] ?? null) : null);
  return {
    dateFrom: range.from,
    dateTo: range.to,
    customerId: pick('customer'),
    userId: pick('user'),
    staffId: pick('staff'),
    categoryId: pick('category'),
    brandId: pick('brand'),
    supplierId: pick('supplier'),
  };
}
