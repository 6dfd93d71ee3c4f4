import type { CustomerFilter } from '../../bridge/bindings.gen';

export const PAGE = 100;
/** "Not seen for 60+ days". */
export const DORMANT_DAYS = 60;

export interface ListState {
  q: string;
  outstanding: boolean;
  dormant: boolean;
  limit: number;
}

/** The customers screen's request: the search and the two boxes; always from the first row. */
export function listFilter({ q, outstanding, dormant, limit }: ListState): CustomerFilter {
  return {
    q,
    kind: null,
    salesPersonId: null,
    outstanding,
    dormantDays: dormant ? DORMANT_DAYS : null,
    today: null,
    includeInactive: false,
    limit,
    offset: 0,
  };
}

/** The merge dialog's search: inactive duplicates are found too. */
export function mergeFilter(q: string): CustomerFilter {
  return { q, kind: null, salesPersonId: null, outstanding: false, dormantDays: null, today: null, includeInactive: true, limit: 50, offset: 0 };
}
