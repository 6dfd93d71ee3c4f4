// The invoices list's filter and figures, kept apart from the screen so the rules read plainly.

import type { InvoiceFilter, InvoiceRow } from '../../bridge/bindings.gen';

export const PAGE_STEP = 100;

export interface ListFields {
  dateFrom: string;
  dateTo: string;
  q: string;
  includeDeleted: boolean;
  limit: number;
}

/** What the list is asked for; the first page always, growing by `limit`. */
export function invoiceFilter(fields: ListFields): InvoiceFilter {
  return {
    dateFrom: fields.dateFrom,
    dateTo: fields.dateTo,
    q: fields.q.trim(),
    customerId: null,
    includeDeleted: fields.includeDeleted,
    limit: fields.limit,
    offset: 0,
  };
}

/** What the shown rows sold, net of returns; deleted invoices count nothing. */
export function netSalesPaisa(rows: readonly InvoiceRow[]): number {
  return rows.filter((r) => !r.deleted).reduce((sum, r) => sum + r.totalPaisa - r.returnedPaisa, 0);
}
