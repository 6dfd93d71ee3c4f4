// The page's one query cache. No retries and no refetch on focus: a failure shows at once and
// the screens decide when to reload. A session failure anywhere reloads the status record, and
// the application root then shows the sign-in screen; screens do nothing for it themselves.

import { MutationCache, QueryCache, QueryClient } from '@tanstack/react-query';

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
  return client;
}

export const queryClient = createQueryClient();
