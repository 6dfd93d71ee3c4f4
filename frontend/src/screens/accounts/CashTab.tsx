import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { CashDay, CashEntry, CashKind } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { useStatus } from '../../app/StatusContext';
import { formatDate } from '../../i18n/dates';
import { Alert } from '../../ui/Alert';
import { ReasonDialog } from '../../ui/ReasonDialog';
import { managesCash } from './accountTabs';
import { isClosed } from './cashDayState';
import { CashEntriesStrip } from './CashEntriesStrip';
import { CashEntryDialog } from './CashEntryDialog';
import { CashMovementsTable } from './CashMovementsTable';
import { CashSummaryPanel } from './CashSummaryPanel';
import { CashToolbar } from './CashToolbar';
import { CloseDayDialog } from './CloseDayDialog';
import { EndShiftDialog } from './EndShiftDialog';

type OpenDialog =
  { name: 'entry'; kind: CashKind } | { name: 'endShift' } | { name: 'close' } | { name: 'reopen' } | { name: 'void'; entry: CashEntry };

/** One business day of the drawer: summary, movements, manual entries, shifts, close and reopen. */
export function CashTab({ today }: { today: string }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const status = useStatus();
  const role = status?.session?.role;
  const [date, setDate] = useState<string | null>(null);
  const [dialog, setDialog] = useState<OpenDialog | null>(null);
  const { queryKey } = queries.cashDay(date);
  const day = useQuery({ ...queries.cashDay(date), staleTime: 0 });

  // Every command of this tab answers the day; what it answers is what shows.
  const show = (answer: CashDay) => queryClient.setQueryData(queryKey, answer);
  const done = (answer: CashDay) => {
    show(answer);
    setDialog(null);
  };
  const startShift = useMutation({ mutationFn: () => api.startShift(), onSuccess: show });

  const loaded = day.data;
  const failure = day.isError ? day.error : startShift.isError ? startShift.error : null;
  const closeDialog = () => setDialog(null);

  return (
    <div className="flex flex-col gap-4">
      <CashToolbar
        day={loaded}
        date={date}
        today={today}
        role={role}
        onDate={setDate}
        onEntry={(kind) => setDialog({ name: 'entry', kind })}
        onStartShift={() => startShift.mutate()}
        startingShift={startShift.isPending}
        onEndShift={() => setDialog({ name: 'endShift' })}
        onClose={() => setDialog({ name: 'close' })}
        onReopen={() => setDialog({ name: 'reopen' })}
      />
      {failure && <Alert variant="destructive">{errorText(t, failure)}</Alert>}
      {loaded && (
        <div className="grid items-start gap-4 lg:grid-cols-[22rem_1fr]">
          <CashSummaryPanel day={loaded} />
          <div className="flex min-w-0 flex-col gap-3">
            <CashMovementsTable moves={loaded.movements} />
            {managesCash(role) && !isClosed(loaded) && loaded.entries.length > 0 && (
              <CashEntriesStrip entries={loaded.entries} onVoid={(entry) => setDialog({ name: 'void', entry })} />
            )}
          </div>
        </div>
      )}
      {loaded && dialog?.name === 'entry' && <CashEntryDialog kind={dialog.kind} onClose={closeDialog} onDone={done} />}
      {loaded && dialog?.name === 'endShift' && <EndShiftDialog onClose={closeDialog} onDone={done} />}
      {loaded && dialog?.name === 'close' && <CloseDayDialog day={loaded} onClose={closeDialog} onDone={done} />}
      {loaded && dialog?.name === 'reopen' && (
        <ReasonDialog
          title={t('money.reopenTitle', { date: formatDate(loaded.businessDate) })}
          confirmLabel={t('money.reopen')}
          onConfirm={(reason) => api.reopenDay(loaded.businessDate, reason).then(show)}
          onClose={closeDialog}
        />
      )}
      {dialog?.name === 'void' && (
        <ReasonDialog
          title={t('money.voidEntry')}
          confirmLabel={t('common.delete')}
          onConfirm={(reason) => api.voidCashEntry(dialog.entry.id, reason).then(show)}
          onClose={closeDialog}
        />
      )}
    </div>
  );
}
