import { useMutation, useQueryClient } from '@tanstack/react-query';

import type { UserAdminRow } from '../../bridge/bindings.gen';
import { queryKeys } from '../../bridge/queryKeys';

/**
 * A change of users that answers the whole list: the list is stored in the cache and the status
 * record reloaded, because the sign-in tiles come from it.
 */
export function useSaveUsers<A>(send: (args: A) => Promise<UserAdminRow[]>, onDone: () => void) {
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: send,
    onSuccess: (rows) => {
      queryClient.setQueryData(queryKeys.users, rows);
      onDone();
    },
  });
}
