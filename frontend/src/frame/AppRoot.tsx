import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

import { queryKeys } from '../bridge/queryKeys';
import { errorText } from '../bridge/result';
import { applyRegional } from '../i18n/regional';
import { forgetStoredBill } from '../screens/counter/keptBill';
import { SetupWizard } from '../screens/setup/SetupWizard';
import { SignInScreen } from '../screens/sign-in/SignInScreen';
import { Alert } from '../ui/Alert';
import { Button } from '../ui/Button';
import { loadStatus } from './loadStatus';
import { SignedInShell } from './SignedInShell';

function Centered({ children }: { children: ReactNode }) {
  return <div className="flex min-h-screen flex-col items-center justify-center gap-4 p-6">{children}</div>;
}

/**
 * The top of the page: loads the status record and shows the face it calls for: the setup
 * wizard, the sign-in screen or the signed-in shell. A failed load or reload replaces everything
 * with the error until "Try again" succeeds.
 */
export function AppRoot() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const status = useQuery({ queryKey: queryKeys.appStatus, queryFn: () => loadStatus(queryClient) });
  const [lockedAfterIdle, setLockedAfterIdle] = useState(false);
  const onSignedOut = useCallback((idle: boolean) => setLockedAfterIdle(idle), []);
  // The counter's bill lasts as long as the session in the page: with nobody signed in it is
  // forgotten, so neither the next sign-in nor a restarted program brings an old bill back.
  const signedOut = status.data !== undefined && status.data.session === null;
  useEffect(() => {
    if (signedOut) forgetStoredBill();
  }, [signedOut]);

  if (status.isPending) {
    return (
      <Centered>
        <p className="text-muted-foreground">{t('common.loading')}</p>
      </Centered>
    );
  }
  if (status.isError) {
    return (
      <Centered>
        <Alert variant="destructive" className="max-w-xl">
          {errorText(t, status.error)}
        </Alert>
        <Button onClick={() => void status.refetch()} disabled={status.isFetching}>
          {t('common.retry')}
        </Button>
      </Centered>
    );
  }

  const record = status.data;
  applyRegional(record.region);
  if (!record.setupComplete) return <SetupWizard />;
  if (!record.session) return <SignInScreen status={record} lockedAfterIdle={lockedAfterIdle} />;
  return <SignedInShell key={record.session.id} status={record} user={record.session} onSignedOut={onSignedOut} />;
}
