// Report date ranges on the shop's business date. Dates are "YYYY-MM-DD" texts read as midnight
// UTC, so no time zone or clock change on the computer can shift a range by a day.

export interface DateRange {
  from: string;
  to: string;
}

export const datePresets = ['today', 'yesterday', 'week', 'month', 'lastMonth', 'custom'] as const;

export type DatePreset = (typeof datePresets)[number];

/** The date a signed number of whole calendar days away. */
export function addDays(date: string, days: number): string {
  const at = new Date(`${date}T00:00:00Z`);
  at.setUTCDate(at.getUTCDate() + days);
  return at.toISOString().slice(0, 10);
}

const monthStart = (date: string) => `${date.slice(0, 7)}-01`;

/** The range a preset covers on `today`; "custom" keeps the current range. A week starts on Monday. */
export function presetRange(preset: DatePreset, today: string, current: DateRange): DateRange {
  switch (preset) {
    case 'today':
      return { from: today, to: today };
    case 'yesterday': {
      const day = addDays(today, -1);
      return { from: day, to: day };
    }
    case 'week': {
      const weekday = new Date(`${today}T00:00:00Z`).getUTCDay();
      return { from: addDays(today, -((weekday + 6) % 7)), to: today };
    }
    case 'month':
      return { from: monthStart(today), to: today };
    case 'lastMonth': {
      const to = addDays(monthStart(today), -1);
      return { from: monthStart(to), to };
    }
    case 'custom':
      return current;
  }
}

/** The analytics view's first day: the 1st of the month holding the date 334 days back. */
export function analyticsStart(today: string): string {
  return monthStart(addDays(today, -334));
}
