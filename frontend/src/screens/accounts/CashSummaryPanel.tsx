import { useTranslation } from 'react-i18next';

import type { CashDay, CashSummary, Shift } from '../../bridge/bindings.gen';
import { formatDate, formatTime } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { CashSummaryRow } from './CashSummaryRow';

function useOpeningHint(summary: CashSummary): string | undefined {
  const { t } = useTranslation();
  if (summary.openingSource === 'carried') return t('money.carried', { date: summary.openingFrom ? formatDate(summary.openingFrom) : '' });
  if (summary.openingSource === 'entered') return t('money.entered');
  return undefined;
}

function ShiftLine({ shift }: { shift: Shift }) {
  const { t } = useTranslation();
  let text = `${shift.userName} ${formatTime(shift.startedAt)}–${shift.endedAt ? formatTime(shift.endedAt) : '…'}`;
  text += ` · ${t('money.expected')} ${formatMoney(shift.expectedPaisa)}`;
  if (shift.countedPaisa !== null) text += ` · ${t('money.counted')} ${formatMoney(shift.countedPaisa)}`;
  if (shift.handedTo) text += ` → ${shift.handedTo}`;
  return <li className="text-sm">{text}</li>;
}

/** The day's cash as a sum: opening, each kind of movement, expected, and the close if any. */
export function CashSummaryPanel({ day }: { day: CashDay }) {
  const { t } = useTranslation();
  const summary = day.summary;
  const close = day.close;
  return (
    <section data-testid="cash-summary" className="flex flex-col gap-2 rounded-lg border bg-card p-4">
      <CashSummaryRow label={t('money.opening')} hint={useOpeningHint(summary)} paisa={summary.openingPaisa} />
      {summary.lines
        .filter((line) => line.amountPaisa !== 0)
        .map((line) => (
          <CashSummaryRow key={line.kind} label={`${t(`money.kinds.${line.kind}`)} (${line.count})`} paisa={line.amountPaisa} />
        ))}
      <CashSummaryRow className="mt-1 border-t pt-2 text-xl" bold label={t('money.expected')} paisa={summary.expectedPaisa} testId="expected-cash" />
      {close && (
        <>
          <CashSummaryRow bold label={t('money.counted')} paisa={close.countedPaisa} />
          <CashSummaryRow bold red={close.differencePaisa !== 0} label={t('money.difference')} paisa={close.differencePaisa} />
          {close.status === 'reopened' && (
            <p className="text-sm text-muted-foreground" dir="auto">
              {t('money.reopenedNote', { reason: close.reopenReason ?? '' })}
            </p>
          )}
        </>
      )}
      {summary.nonCash.length > 0 && (
        <div className="mt-1 flex flex-col gap-1 border-t pt-2">
          <h3 className="text-sm font-medium text-muted-foreground">{t('money.nonCash')}</h3>
          {summary.nonCash.map((entry) => (
            <CashSummaryRow key={entry.paymentType} label={entry.paymentType} paisa={entry.amountPaisa} />
          ))}
        </div>
      )}
      {day.shifts.length > 0 && (
        <div className="mt-1 flex flex-col gap-1 border-t pt-2">
          <h3 className="text-sm font-medium text-muted-foreground">{t('money.shifts')}</h3>
          <ul>
            {day.shifts.map((shift) => (
              <ShiftLine key={shift.id} shift={shift} />
            ))}
          </ul>
        </div>
      )}
    </section>
  );
}
