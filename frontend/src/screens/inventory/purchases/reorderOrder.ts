// Which reorder rows become one purchase order, and what the purchases tab is handed.

import type { ReorderRow } from '../../../bridge/bindings.gen';

export interface ReorderHandOver {
  supplierId: number | null;
  reorderLines: { variantId: number; qtyMilli: number }[];
}

/**
 * The rows of the chosen supplier; with all suppliers shown, those of the first row's supplier
 * (rows without a supplier go together when the first row has none). One order has one supplier.
 */
export function reorderHandOver(rows: readonly ReorderRow[], chosenSupplier: number | null): ReorderHandOver | null {
  if (rows.length === 0) return null;
  const supplierId = chosenSupplier ?? rows[0].supplierId;
  const picked = chosenSupplier === null ? rows.filter((row) => row.supplierId === supplierId) : rows;
  return { supplierId, reorderLines: picked.map((row) => ({ variantId: row.variantId, qtyMilli: row.suggestedMilli })) };
}

/** Where the purchase order form opens with a hand-over in its navigation state. */
export const reorderOrderPath = '/inventory?tab=purchases&fromReorder=1';
