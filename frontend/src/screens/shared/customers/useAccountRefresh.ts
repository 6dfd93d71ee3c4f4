import { useQueryClient } from '@tanstack/react-query';
import { useCallback } from 'react';

import type { CustomerAccount } from '../../../bridge/bindings.gen';
import { queryKeys } from '../../../bridge/queryKeys';

/**
 * After a change to a customer's account: the account the command answered goes straight into
 * the cache. The lists showing balances or cash, and an account the command did not answer,
 * reload through the write table like every other write's.
 */
export function useAccountRefresh(customerId: number): (account?: CustomerAccount) => Promise<void> {
  const client = useQueryClient();
  return useCallback(
    async (account?: CustomerAccount) => {
      if (account) client.setQueryData(queryKeys.customerAccount(customerId), account);
    },
    [client, customerId],
  );
}
