// The reorder list hands over the items to order as variant ids and quantities; the order form
// needs full lines, so each is loaded as a product the way a searched item is.

import { api } from '../../../bridge/api';
import type { OrderStart } from './PurchaseForm';
import { purchaseLineFromProduct } from './purchaseLine';
import type { ReorderHandOver } from './reorderOrder';

export function isReorderHandOver(state: unknown): state is ReorderHandOver {
  return typeof state === 'object' && state !== null && Array.isArray((state as ReorderHandOver).reorderLines);
}

/** The order start for the handed-over items; items no longer on the reorder list are left out. */
export async function orderStartOf(handOver: ReorderHandOver): Promise<OrderStart> {
  const [rows, lookups] = await Promise.all([api.reorderList(null), api.productLookups()]);
  const unitCodes = new Map(lookups.units.map((u) => [u.id, u.code]));
  const byVariant = new Map(rows.map((r) => [r.variantId, r]));
  const lines = await Promise.all(
    handOver.reorderLines.flatMap(({ variantId, qtyMilli }) => {
      const row = byVariant.get(variantId);
      return row ? [purchaseLineFromProduct({ id: row.productId, variantId, name: row.name }, qtyMilli, unitCodes)] : [];
    }),
  );
  return { supplierId: handOver.supplierId ?? null, lines };
}
