// The status a warranty card shows: an active warranty past its end reads as expired.

import type { WarrantyRow } from '../../bridge/bindings.gen';

export type ShownWarrantyStatus = 'active' | 'claimed' | 'void' | 'expired';

export function shownStatus(row: Pick<WarrantyRow, 'status' | 'daysLeft'>): ShownWarrantyStatus {
  if (row.status === 'active' && row.daysLeft < 0) return 'expired';
  return row.status as ShownWarrantyStatus;
}

/** What the card's one button sends: claim while active (even expired), reopen while claimed. */
export function nextStatus(stored: string): 'claimed' | 'active' | null {
  if (stored === 'active') return 'claimed';
  if (stored === 'claimed') return 'active';
  return null;
}

/** A lookup needs this much text; fewer characters match too much to be useful. */
export const MIN_LOOKUP = 3;
