// The page's one query cache. No retries and no refetch on focus: a failure shows at once, and
// after every successful write the families it touched reload (see `afterWrite`). A session
// failure anywhere reloads the status record, and the application root then shows the sign-in
// screen; screens do nothing for it themselves.
// The keys name no user, so what one user read must leave the cache before another signs in
// (see `forgetSessionData`).

import { MutationCache, QueryCache, QueryClient } from '@tanstack/react-query';

import { refreshAfterWrites } from './afterWrite';
import { queryKeys } from './queryKeys';
import { isSessionError } from './result';

export function createQueryClient(): QueryClient {
  const onError = (error: unknown) => {
    if (isSessionError(error)) void client.invalidateQueries({ queryKey: queryKeys.appStatus });
  };
  const client: QueryClient = new QueryClient({
    queryCache: new QueryCache({ onError }),
    mutationCache: new MutationCache({ onError }),
    defaultOptions: {
      queries: { retry: 0, refetchOnWindowFocus: false, staleTime: 30_000 },
      mutations: { retry: 0 },
    },
  });
  // The page makes one client for its whole life, so it listens for as long as the page lives.
  refreshAfterWrites(client);
  return client;
}

/**
 * Drops every cached answer but the status record, and every mutation with its arguments. The
 * rows were read with the rights of the session that ends; the next user reads them again.
 */
export function forgetSessionData(client: QueryClient): void {
  client.removeQueries({ predicate: (query) => query.queryKey[0] !== queryKeys.appStatus[0] });
  client.getMutationCache().clear();
}

export const queryClient = createQueryClient();
