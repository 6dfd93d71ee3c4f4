import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { AppStatus } from '../../bridge/bindings.gen';
import { Alert } from '../../ui/Alert';
import { Card } from '../../ui/Card';
import { CreditLine } from '../../ui/CreditLine';
import { ClockBanner } from '../shared/ClockBanner';
import { preselectedUser, readLastUserId } from './lastUser';
import { RestoreSetAsideNotice } from './RestoreSetAsideNotice';
import { SignInForm } from './SignInForm';
import { UserTiles } from './UserTiles';

export interface SignInScreenProps {
  status: AppStatus;
  /** The last session in this page ended by the idle lock. */
  lockedAfterIdle: boolean;
}

/** Sign-in and lock screen: choose who is at the counter, then the PIN or password. */
export function SignInScreen({ status, lockedAfterIdle }: SignInScreenProps) {
  const { t } = useTranslation();
  const [selectedId, setSelectedId] = useState(() => preselectedUser(status.users, readLastUserId())?.id ?? null);
  const selected = status.users.find((u) => u.id === selectedId) ?? null;
  const entry = useRef<HTMLDivElement>(null);

  // OK on the notice of a restore set aside takes the notice and its button away: the focus goes on
  // to the entry (a user's first tile, the PIN boxes or the password) instead of the page's body.
  const noticeShown = status.restoreSetAside !== null;
  useEffect(() => {
    if (noticeShown || document.activeElement !== document.body) return;
    entry.current?.querySelector<HTMLElement>('input:not([tabindex="-1"]), button:not(:disabled)')?.focus();
  }, [noticeShown]);

  return (
    <div className="flex min-h-screen flex-col bg-muted">
      <ClockBanner clock={status.clock} users={status.users} />
      <main className="flex flex-1 flex-col items-center justify-center gap-4 p-6">
        <div className="flex w-full max-w-xl flex-col gap-4">
          <div className="text-center">
            <h1 dir="auto" className="text-3xl font-bold">
              {status.shopName || t('app.name')}
            </h1>
            <p className="text-muted-foreground">{t('app.name')}</p>
          </div>
          {status.restoreSetAside && <RestoreSetAsideNotice setAside={status.restoreSetAside} />}
          {lockedAfterIdle && <Alert>{t('login.lockedAfterIdle', { count: status.idleLockMinutes })}</Alert>}
          <div ref={entry}>
            <Card>
              {selected ? (
                <SignInForm key={selected.id} user={selected} onSwitchUser={status.users.length > 1 ? () => setSelectedId(null) : undefined} />
              ) : (
                <UserTiles users={status.users} onSelect={(u) => setSelectedId(u.id)} />
              )}
            </Card>
          </div>
          <p className="text-center text-sm text-muted-foreground">{t('app.version', { version: status.appVersion })}</p>
        </div>
      </main>
      <CreditLine className="pb-4" />
    </div>
  );
}
