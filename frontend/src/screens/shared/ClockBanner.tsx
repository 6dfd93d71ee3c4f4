import { TriangleAlert } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { ClockStatus, UserPublic } from '../../bridge/bindings.gen';
import { formatDateTime } from '../../i18n/dates';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { formatClockAmount } from './clockAmount';
import { ClockConfirmDialog } from './ClockConfirmDialog';

export interface ClockBannerProps {
  clock: ClockStatus;
  /** The sign-in list; its owners may confirm the time. */
  users: readonly UserPublic[];
}

/** Warns while the computer's clock went back or jumped far ahead; the native side blocks new records meanwhile. */
export function ClockBanner({ clock, users }: ClockBannerProps) {
  const { t } = useTranslation();
  const [confirming, setConfirming] = useState(false);
  if (clock.state === 'ok') return null;

  const behind = clock.state === 'behind';
  const lastSeen = clock.lastSeen ? formatDateTime(clock.lastSeen) : '';
  const now = formatDateTime(clock.now);
  return (
    <Alert variant="destructive" data-testid="clock-banner" className="flex flex-col gap-2 rounded-none border-x-0 border-t-0">
      <p className="flex items-center gap-2 font-semibold">
        <TriangleAlert className="h-5 w-5 shrink-0" aria-hidden="true" />
        {t(behind ? 'clock.behindTitle' : 'clock.aheadTitle')}
      </p>
      <p>
        {behind
          ? t('clock.behindBody', { amount: formatClockAmount(clock.minutesBehind), lastSeen })
          : t('clock.aheadBody', { days: clock.daysAhead, lastSeen })}
      </p>
      <p>{t('clock.now', { now })}</p>
      <p>{t('clock.fixHint')}</p>
      <div>
        <Button variant="destructive" onClick={() => setConfirming(true)}>
          {t('clock.confirmButton')}
        </Button>
      </div>
      <ClockConfirmDialog open={confirming} onOpenChange={setConfirming} now={now} users={users} />
    </Alert>
  );
}
