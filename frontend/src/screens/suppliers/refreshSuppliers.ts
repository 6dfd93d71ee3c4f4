import type { QueryClient } from '@tanstack/react-query';

import { queryKeys } from '../../bridge/queryKeys';

/** The supplier lists, including the one the purchase and return forms read from the product lookups. */
export function refreshSuppliers(client: QueryClient): void {
  void client.invalidateQueries({ queryKey: ['suppliers'] });
  void client.invalidateQueries({ queryKey: queryKeys.productLookups });
}
