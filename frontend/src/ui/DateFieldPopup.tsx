import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { classNames } from './classNames';
import { addDays, addMonths, daysInMonth, isoOf, weekdayOf, type CalendarDate } from './dateText';

export interface DateFieldPopupProps {
  /** The day that has the focus when the calendar opens. */
  start: CalendarDate;
  selected: CalendarDate | null;
  min?: string;
  max?: string;
  onPick: (date: CalendarDate) => void;
  onClose: () => void;
}

const same = (a: CalendarDate | null, b: CalendarDate) => a !== null && a.year === b.year && a.month === b.month && a.day === b.day;

/** The month of `date` as weeks of seven cells from Monday; null before the first and after the last day. */
function monthWeeks(date: CalendarDate): (CalendarDate | null)[][] {
  const first = { year: date.year, month: date.month, day: 1 };
  const cells: (CalendarDate | null)[] = Array.from({ length: weekdayOf(first) }, () => null);
  for (let day = 1; day <= daysInMonth(date.year, date.month); day++) cells.push({ ...first, day });
  while (cells.length % 7) cells.push(null);
  return Array.from({ length: cells.length / 7 }, (_, w) => cells.slice(w * 7, w * 7 + 7));
}

/**
 * The date field's calendar: one month, the focused day reachable by keyboard alone. Arrows move
 * by a day (left, right) or a week (up, down), Page up and down by a month, Home and End to the
 * week's ends; Enter picks the focused day and Escape closes without a change, as does a click
 * outside.
 */
export function DateFieldPopup({ start, selected, min, max, onPick, onClose }: DateFieldPopupProps) {
  const { t, i18n } = useTranslation();
  const [focused, setFocused] = useState(start);
  const box = useRef<HTMLDivElement>(null);
  const focusedCell = useRef<HTMLButtonElement>(null);

  useEffect(() => {
    focusedCell.current?.focus();
  }, [focused]);

  useEffect(() => {
    const outside = (e: MouseEvent) => {
      if (box.current && !box.current.contains(e.target as Node)) onClose();
    };
    // A dialog around the field closes on Escape from its document listener: the window's
    // capture runs first, so Escape closes the calendar only.
    const escape = (e: globalThis.KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      e.stopPropagation();
      onClose();
    };
    document.addEventListener('mousedown', outside);
    window.addEventListener('keydown', escape, { capture: true });
    return () => {
      document.removeEventListener('mousedown', outside);
      window.removeEventListener('keydown', escape, { capture: true });
    };
  }, [onClose]);

  const allowed = (date: CalendarDate) => {
    const iso = isoOf(date);
    return (!min || iso >= min) && (!max || iso <= max);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    const moves: Record<string, (d: CalendarDate) => CalendarDate> = {
      ArrowLeft: (d) => addDays(d, -1),
      ArrowRight: (d) => addDays(d, 1),
      ArrowUp: (d) => addDays(d, -7),
      ArrowDown: (d) => addDays(d, 7),
      PageUp: (d) => addMonths(d, -1),
      PageDown: (d) => addMonths(d, 1),
      Home: (d) => addDays(d, -weekdayOf(d)),
      End: (d) => addDays(d, 6 - weekdayOf(d)),
    };
    if (moves[e.key]) {
      e.preventDefault();
      setFocused(moves[e.key]);
    } else if (e.key === 'Enter') {
      e.preventDefault();
      if (allowed(focused)) onPick(focused);
    }
  };

  const monthTitle = new Intl.DateTimeFormat(i18n.language, { month: 'long', year: 'numeric', timeZone: 'UTC' }).format(
    new Date(Date.UTC(focused.year, focused.month - 1, 1)),
  );
  const weekdayName = new Intl.DateTimeFormat(i18n.language, { weekday: 'short', timeZone: 'UTC' });
  // 2024-01-01 was a Monday.
  const weekdays = Array.from({ length: 7 }, (_, i) => weekdayName.format(new Date(Date.UTC(2024, 0, 1 + i))));
  const dayLabel = new Intl.DateTimeFormat(i18n.language, { dateStyle: 'full', timeZone: 'UTC' });

  return (
    <div
      ref={box}
      role="dialog"
      aria-label={t('dateField.choose')}
      className="absolute left-0 top-full z-50 mt-1 w-72 rounded-md border bg-background p-3 shadow-lg"
      onKeyDown={onKeyDown}
      data-testid="date-popup"
    >
      <div className="mb-2 flex items-center justify-between">
        <button
          type="button"
          tabIndex={-1}
          className="rounded-md p-1 hover:bg-muted"
          aria-label={t('dateField.previousMonth')}
          onClick={() => setFocused((d) => addMonths(d, -1))}
        >
          <ChevronLeft className="h-4 w-4" aria-hidden="true" />
        </button>
        <span className="font-semibold" aria-live="polite">
          {monthTitle}
        </span>
        <button
          type="button"
          tabIndex={-1}
          className="rounded-md p-1 hover:bg-muted"
          aria-label={t('dateField.nextMonth')}
          onClick={() => setFocused((d) => addMonths(d, 1))}
        >
          <ChevronRight className="h-4 w-4" aria-hidden="true" />
        </button>
      </div>
      <table role="grid" className="w-full text-center text-sm" aria-label={monthTitle}>
        <thead>
          <tr>
            {weekdays.map((name) => (
              <th key={name} scope="col" className="pb-1 font-normal text-muted-foreground">
                {name}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          {monthWeeks(focused).map((week, w) => (
            <tr key={w}>
              {week.map((date, d) =>
                date ? (
                  <td key={d} role="gridcell" aria-selected={same(selected, date)}>
                    <button
                      ref={same(focused, date) ? focusedCell : undefined}
                      type="button"
                      tabIndex={same(focused, date) ? 0 : -1}
                      disabled={!allowed(date)}
                      aria-label={dayLabel.format(new Date(Date.UTC(date.year, date.month - 1, date.day)))}
                      className={classNames(
                        'h-8 w-8 rounded-md tabular hover:bg-muted disabled:opacity-30',
                        same(selected, date) && 'bg-primary text-primary-foreground hover:bg-primary',
                        same(focused, date) && 'ring-2 ring-ring',
                      )}
                      onClick={() => onPick(date)}
                    >
                      {date.day}
                    </button>
                  </td>
                ) : (
                  <td key={d} />
                ),
              )}
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
