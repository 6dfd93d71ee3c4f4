import type { QueryClient } from '@tanstack/react-query';

/** Everything a purchase, a payment or a return can change: lists, stock, costs, balances. */
const touched = ['purchases', 'stock', 'products', 'suppliers', 'reorder', 'batches', 'supplierLedger'];

export function invalidatePurchasing(client: QueryClient): void {
  for (const key of touched) void client.invalidateQueries({ queryKey: [key] });
}
