// The status record as every signed-in screen reads it. Outside the signed-in shell (sign-in
// screen, setup wizard) there is no record: `useStatus` gives null and `useModule` false.

import { createContext, useContext } from 'react';

import type { AppStatus } from '../bridge/bindings.gen';

export const StatusContext = createContext<AppStatus | null>(null);

export function useStatus(): AppStatus | null {
  return useContext(StatusContext);
}

/** True when the shop has the module switched on. */
export function useModule(id: string): boolean {
  const status = useStatus();
  return status !== null && (status.modules as readonly string[]).includes(id);
}
