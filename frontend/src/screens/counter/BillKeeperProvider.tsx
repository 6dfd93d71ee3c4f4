import { useMemo, useRef, type ReactNode } from 'react';

import { BillKeeperContext, readStoredBill, storeBill, type BillKeeper, type KeptBill } from './keptBill';

export interface BillKeeperProviderProps {
  /** The signed-in user the bill belongs to. */
  userId: number;
  children: ReactNode;
}

/**
 * Keeps the counter's bill for the screens below it. The signed-in shell holds it above its routes
 * and is made afresh for each session, so the bill in memory ends with the session.
 */
export function BillKeeperProvider({ userId, children }: BillKeeperProviderProps) {
  // Undefined until first read: the stored bill is read once, when the counter first opens.
  const kept = useRef<KeptBill | null | undefined>(undefined);
  const keeper = useMemo<BillKeeper>(
    () => ({
      read: () => {
        if (kept.current === undefined) kept.current = readStoredBill(userId);
        return kept.current;
      },
      keep: (bill) => {
        kept.current = bill;
        storeBill(userId, bill);
      },
    }),
    [userId],
  );
  return <BillKeeperContext value={keeper}>{children}</BillKeeperContext>;
}
