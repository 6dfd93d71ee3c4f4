import { useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useRef, useState } from 'react';
import { HashRouter, Navigate, Route, Routes } from 'react-router-dom';

import { StatusProvider } from '../app/StatusProvider';
import { api } from '../bridge/api';
import type { AppStatus, UserPublic } from '../bridge/bindings.gen';
import { queryKeys } from '../bridge/queryKeys';
import { AccountsPage } from '../screens/accounts/AccountsPage';
import { BillKeeperProvider } from '../screens/counter/BillKeeperProvider';
import { CounterScreen } from '../screens/counter/CounterScreen';
import { CustomerPicker } from '../screens/counter/CustomerPicker';
import { CustomersPage } from '../screens/customers/CustomersPage';
import { DueScreen } from '../screens/due/DueScreen';
import { InventoryPage } from '../screens/inventory/InventoryPage';
import { PurchasesRedirect } from '../screens/inventory/PurchasesRedirect';
import { InvoicesScreen } from '../screens/invoices/InvoicesScreen';
import { JobBoardPage } from '../screens/jobs/JobBoardPage';
import { ProductsScreen } from '../screens/products/ProductsScreen';
import { ReportsPage } from '../screens/reports/ReportsPage';
import { SettingsScreen } from '../screens/settings/SettingsScreen';
import { AppLayout } from './AppLayout';
import { HomeLanding } from './HomeLanding';
import { useIdle } from './useIdle';
import { clampFontScale } from './userDisplay';

export interface SignedInShellProps {
  status: AppStatus;
  user: UserPublic;
  /** Called on every sign-out by the page, with true when the idle lock ended the session. */
  onSignedOut: (idle: boolean) => void;
}

type SignOutReason = 'manual' | 'idle';

/**
 * Owns the session in the page: lock and idle lock, the activity ping, the user's text size, and
 * the routes of the screens. Every change of face goes through a reload of the status record.
 */
export function SignedInShell({ status, user, onSignedOut }: SignedInShellProps) {
  const queryClient = useQueryClient();
  const [textSize, setTextSize] = useState(() => clampFontScale(status.fontScalePct));
  const signingOut = useRef(false);

  const reloadStatus = useCallback(() => queryClient.invalidateQueries({ queryKey: queryKeys.appStatus }), [queryClient]);

  const signOut = useCallback(
    async (reason: SignOutReason) => {
      if (signingOut.current) return;
      signingOut.current = true;
      try {
        // Whatever the outcome, the reloaded status decides what shows; loading it also empties
        // the cache once the session is gone.
        await api.logout(reason).catch(() => undefined);
        onSignedOut(reason === 'idle');
        await reloadStatus();
      } finally {
        signingOut.current = false;
      }
    },
    [onSignedOut, reloadStatus],
  );

  const lock = useCallback(() => void signOut('manual'), [signOut]);

  useIdle(
    status.idleLockMinutes,
    () => void signOut('idle'),
    () => void api.pingActivity().catch(() => reloadStatus()),
  );

  useEffect(() => {
    const root = document.documentElement;
    root.style.fontSize = `${(16 * textSize) / 100}px`;
    return () => {
      root.style.removeProperty('font-size');
    };
  }, [textSize]);

  const changeTextSize = (pct: number) => {
    const size = clampFontScale(pct);
    setTextSize(size);
    api.setFontScale(size).catch(() => undefined);
  };

  return (
    <StatusProvider status={status}>
      <BillKeeperProvider userId={user.id}>
        <HashRouter>
          <Routes>
            <Route element={<AppLayout status={status} user={user} onLock={lock} textSize={textSize} onTextSize={changeTextSize} />}>
              <Route index element={<HomeLanding />} />
              <Route path="pos" element={<CounterScreen customerPicker={CustomerPicker} />} />
              <Route path="sales" element={<InvoicesScreen />} />
              <Route path="customers" element={<CustomersPage />} />
              <Route path="due" element={<DueScreen />} />
              <Route path="accounts" element={<AccountsPage />} />
              <Route path="products" element={<ProductsScreen />} />
              <Route path="inventory" element={<InventoryPage />} />
              <Route path="purchases" element={<PurchasesRedirect />} />
              <Route path="reports" element={<ReportsPage />} />
              {status.modules.includes('job_cards') && <Route path="job-cards" element={<JobBoardPage customerPicker={CustomerPicker} />} />}
              {user.role === 'admin' && <Route path="settings" element={<SettingsScreen />} />}
              <Route path="*" element={<Navigate to="/" replace />} />
            </Route>
          </Routes>
        </HashRouter>
      </BillKeeperProvider>
    </StatusProvider>
  );
}
