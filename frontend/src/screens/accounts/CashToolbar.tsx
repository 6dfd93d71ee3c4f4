import { Lock, LockOpen, Printer } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { CashDay, CashKind } from '../../bridge/bindings.gen';
import { formatDate } from '../../i18n/dates';
import { usePrintInvoice } from '../../print/usePrintInvoice';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { DateField } from '../../ui/DateField';
import { FaultRow } from '../../ui/FaultRow';
import { managesCash } from './accountTabs';
import { isClosed, openShiftOf } from './cashDayState';

export const cashKinds: readonly CashKind[] = ['opening', 'to_owner', 'from_owner', 'other_in', 'other_out'];

export interface CashToolbarProps {
  day: CashDay | undefined;
  /** The picked date, null for today. */
  date: string | null;
  /** The shop's business date: no later day has a drawer to show. */
  today: string;
  role: string | undefined;
  onDate: (date: string | null) => void;
  onEntry: (kind: CashKind) => void;
  onStartShift: () => void;
  startingShift: boolean;
  onEndShift: () => void;
  onClose: () => void;
  onReopen: () => void;
}

export function CashToolbar({
  day,
  date,
  today,
  role,
  onDate,
  onEntry,
  onStartShift,
  startingShift,
  onEndShift,
  onClose,
  onReopen,
}: CashToolbarProps) {
  const { t } = useTranslation();
  const printer = usePrintInvoice();
  const closed = day ? isClosed(day) : false;
  const writable = day !== undefined && day.isToday && !closed;
  const openShift = day ? openShiftOf(day) : undefined;

  // The date box's error line stands under the whole bar, not squeezed under the box.
  return (
    <FaultRow className="flex flex-wrap items-center gap-2">
      {managesCash(role) && (
        <DateField
          aria-label={t('ledger.date')}
          className="w-48"
          max={today}
          value={date ?? day?.businessDate ?? ''}
          onChange={(iso) => onDate(iso || null)}
        />
      )}
      {day && (
        <span
          data-testid="day-status"
          className={classNames('rounded-full px-3 py-1 text-sm font-medium', closed ? 'bg-muted' : 'bg-success/15 text-success')}
        >
          {t(closed ? 'money.dayClosed' : 'money.dayOpen', { date: formatDate(day.businessDate) })}
        </span>
      )}
      <div className="ms-auto flex flex-wrap justify-end gap-2">
        {writable &&
          cashKinds.map((kind) => (
            <Button key={kind} variant="outline" size="sm" onClick={() => onEntry(kind)}>
              {t(`money.cashKinds.${kind}`)}
            </Button>
          ))}
        {writable &&
          (openShift ? (
            <Button variant="outline" size="sm" onClick={onEndShift}>
              {t('money.endShift', { name: openShift.userName })}
            </Button>
          ) : (
            <Button variant="outline" size="sm" disabled={startingShift} onClick={onStartShift}>
              {t('money.startShift')}
            </Button>
          ))}
        {day && (
          <Button variant="outline" size="sm" onClick={() => void printer.cashReport(day).catch(() => undefined)}>
            <Printer size={16} aria-hidden="true" />
            {t('money.printReport')}
          </Button>
        )}
        {day && !closed && (
          <Button size="sm" data-testid="close-day" onClick={onClose}>
            <Lock size={16} aria-hidden="true" />
            {t('money.closeDay')}
          </Button>
        )}
        {day && closed && role === 'admin' && (
          <Button size="sm" variant="outline" onClick={onReopen}>
            <LockOpen size={16} aria-hidden="true" />
            {t('money.reopen')}
          </Button>
        )}
      </div>
    </FaultRow>
  );
}
