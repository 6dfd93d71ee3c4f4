import type { ReactNode } from 'react';

import type { AppStatus } from '../bridge/bindings.gen';
import { StatusContext } from './StatusContext';

export interface StatusProviderProps {
  status: AppStatus;
  children: ReactNode;
}

export function StatusProvider({ status, children }: StatusProviderProps) {
  return <StatusContext.Provider value={status}>{children}</StatusContext.Provider>;
}
