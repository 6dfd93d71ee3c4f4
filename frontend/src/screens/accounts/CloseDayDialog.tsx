import { useMutation } from '@tanstack/react-query';
import { Lock } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { CashDay, CloseDayInput } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { errorText } from '../../bridge/result';
import { useStatus } from '../../app/StatusContext';
import { formatDate } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { closeInput, countDigits, countedPaisa, countsUsed, differencePaisa, type CloseCount } from './closeCount';

export interface CloseDayDialogProps {
  day: CashDay;
  onClose: () => void;
  onDone: (day: CashDay) => void;
}

function FigureBox({ label, value, red, testId }: { label: string; value: string; red?: boolean; testId?: string }) {
  return (
    <div className={classNames('rounded-md border p-3', red && 'border-destructive text-destructive')}>
      <div className="text-sm text-muted-foreground">{label}</div>
      <div className="tabular whitespace-nowrap text-lg font-semibold" data-testid={testId}>
        {value}
      </div>
    </div>
  );
}

/** Counts the drawer note by note or as one total, shows short or over live, and closes the day. */
export function CloseDayDialog({ day, onClose, onDone }: CloseDayDialogProps) {
  const { t } = useTranslation();
  const denominations = useStatus()?.region.cashDenominations ?? [];
  const [count, setCount] = useState<CloseCount>({ counts: {}, total: null });
  const [note, setNote] = useState('');
  const expected = day.summary.expectedPaisa;
  const counted = countedPaisa(count, denominations);
  const difference = differencePaisa(counted, expected);
  const close = useMutation({
    mutationFn: (input: CloseDayInput) => api.closeDay(input),
    onSuccess: onDone,
  });
  // Close day stays pressable; a press before anything is counted says so under the total.
  const [pressed, setPressed] = useState(false);
  const countMissing = pressed && counted === null;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (close.isPending) return;
    if (counted === null) {
      setPressed(true);
      document.getElementById('close-counted')?.focus();
      return;
    }
    close.mutate(closeInput(count, denominations, day.businessDate, note));
  };
  const typeCount = (value: number, typed: string) => setCount((c) => ({ ...c, counts: { ...c.counts, [value]: countDigits(typed) } }));

  return (
    <Dialog open onOpenChange={(open) => !open && !close.isPending && onClose()}>
      <DialogContent className="max-w-3xl">
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t('money.closeTitle', { date: formatDate(day.businessDate) })}</DialogTitle>
            <DialogDescription>{t('money.closeIntro', { amount: formatMoney(expected) })}</DialogDescription>
          </DialogHeader>
          <div data-testid="note-count" className="grid grid-cols-2 gap-3 sm:grid-cols-5">
            {denominations.map((value) => {
              const label = t('money.notesOf', { note: formatMoney(value) });
              return (
                <label key={value} className="flex flex-col gap-1">
                  <span className="text-sm text-muted-foreground">{formatMoney(value)}</span>
                  <Input
                    inputMode="numeric"
                    aria-label={label}
                    className="text-end tabular"
                    value={count.counts[value] ?? ''}
                    onChange={(e) => typeCount(value, e.target.value)}
                  />
                </label>
              );
            })}
          </div>
          {!countsUsed(count) && (
            <Field id="close-counted" label={t('money.countedTotal')} error={countMissing ? t('money.countNeeded') : undefined}>
              <AmountInput
                id="close-counted"
                optional
                {...(countMissing && { 'aria-invalid': 'true' as const })}
                value={count.total}
                onChange={(total) => setCount((c) => ({ ...c, total }))}
              />
            </Field>
          )}
          <div className="grid grid-cols-3 gap-3">
            <FigureBox label={t('money.expected')} value={formatMoney(expected)} />
            <FigureBox label={t('money.counted')} value={counted === null ? '—' : formatMoney(counted)} testId="counted" />
            <FigureBox
              label={t(difference !== null && difference < 0 ? 'money.short' : 'money.over')}
              // The label says which way; the figure is how much.
              value={difference === null ? '—' : formatMoney(Math.abs(difference))}
              red={difference !== null && difference !== 0}
              testId="difference"
            />
          </div>
          <Field id="close-note" label={t('pos.notes')}>
            <Input id="close-note" dir="auto" autoComplete="off" value={note} onChange={(e) => setNote(e.target.value)} />
          </Field>
          {close.isError && <Alert variant="destructive">{errorText(t, close.error)}</Alert>}
          <Button type="submit" disabled={close.isPending}>
            <Lock size={16} aria-hidden="true" />
            {t('money.closeDay')}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
