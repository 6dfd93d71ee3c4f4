import { useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';

import type { CustomerAccount } from '../../bridge/bindings.gen';
import { queryKeys } from '../../bridge/queryKeys';

/** Every list that shows a customer's balance or the day's cash. */
const AFFECTED = ['customers', 'receivables', 'cashDay', 'visitSummary'];

/**
 * After a change to a customer's account: the account the command answered goes straight into
 * the cache (or the account is loaded again), and the lists showing balances or cash reload.
 */
export function useAccountRefresh(customerId: number): (account?: CustomerAccount) => Promise<void> {
  const client = useQueryClient();
  return useCallback(
    async (account?: CustomerAccount) => {
      const key = queryKeys.customerAccount(customerId);
      for (const first of AFFECTED) void client.invalidateQueries({ queryKey: [first] });
      if (account) client.setQueryData(key, account);
      else await client.invalidateQueries({ queryKey: key });
    },
    [client, customerId],
  );
}
