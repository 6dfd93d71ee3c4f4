import { describe, expect, it } from 'vitest';

import { addDays, analyticsStart, presetRange, type DatePreset } from './reportDates';

const none = { from: '2026-01-05', to: '2026-01-09' };

describe('presetRange', () => {
  it.each<[string, DatePreset, string, string, string]>([
    ['today', 'today', '2026-10-09', '2026-10-09', '2026-10-09'],
    ['yesterday across a new year', 'yesterday', '2026-01-01', '2025-12-31', '2025-12-31'],
    ['this week on a Monday is the day alone', 'week', '2026-10-05', '2026-10-05', '2026-10-05'],
    ['this week on a Sunday reaches back to Monday', 'week', '2026-10-11', '2026-10-05', '2026-10-11'],
    ['this week mid-week', 'week', '2026-10-08', '2026-10-05', '2026-10-08'],
    ['this month on the 1st', 'month', '2026-03-01', '2026-03-01', '2026-03-01'],
    ['last month on 1 March', 'lastMonth', '2026-03-01', '2026-02-01', '2026-02-28'],
    ['last month in a leap year', 'lastMonth', '2028-03-15', '2028-02-01', '2028-02-29'],
    ['last month in January', 'lastMonth', '2026-01-20', '2025-12-01', '2025-12-31'],
    ['custom keeps the range', 'custom', '2026-10-09', '2026-01-05', '2026-01-09'],
  ])('%s', (_, preset, today, from, to) => {
    expect(presetRange(preset, today, none)).toEqual({ from, to });
  });
});

describe('addDays and the analytics start', () => {
  it.each([
    ['2026-03-31', -1, '2026-03-30'],
    ['2026-02-28', 1, '2026-03-01'],
    ['2024-12-31', 1, '2025-01-01'],
    ['2026-10-25', 7, '2026-11-01'],
  ])('%s %i', (date, days, expected) => {
    expect(addDays(date, days)).toBe(expected);
  });

  it.each([
    ['2026-10-09', '2025-11-01'],
    ['2026-03-31', '2025-05-01'],
    ['2026-01-01', '2025-02-01'],
  ])('on %s starts at %s', (today, start) => {
    expect(analyticsStart(today)).toBe(start);
  });
});
