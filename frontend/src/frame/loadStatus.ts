import type { QueryClient } from '@tanstack/react-query';

import { api } from '../bridge/api';
import type { AppStatus } from '../bridge/bindings.gen';
import { forgetSessionData } from '../bridge/queryClient';
import { queryKeys } from '../bridge/queryKeys';

/**
 * Loads the status record. When it names another signed-in user than the record in the cache
 * (a sign-out, an idle lock, an expired session, someone else signed in), the cache is emptied
 * before the new record lands, so no screen of the next user is ever drawn from the last one's rows.
 */
export async function loadStatus(client: QueryClient): Promise<AppStatus> {
  const next = await api.appStatus();
  const shown = client.getQueryData<AppStatus>(queryKeys.appStatus);
  if (shown && shown.session?.id !== next.session?.id) forgetSessionData(client);
  return next;
}
