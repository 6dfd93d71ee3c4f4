import { describe, expect, it } from 'vitest';

import { addDays, addMonths, readDateText, todayIn, weekdayOf } from './dateText';

describe('readDateText', () => {
  it.each([
    // format, typed, read as
    ['DD-MM-YYYY', '15-12-2026', '2026-12-15'],
    ['DD-MM-YYYY', '15122026', '2026-12-15'],
    ['DD-MM-YYYY', '151226', '2026-12-15'],
    ['DD-MM-YYYY', '5-1-26', '2026-01-05'],
    ['DD-MM-YYYY', '05/01/2026', '2026-01-05'],
    ['DD-MM-YYYY', ' 05.01.2026 ', '2026-01-05'],
    ['DD/MM/YYYY', '15/12/2026', '2026-12-15'],
    ['DD/MM/YYYY', '15122026', '2026-12-15'],
    ['DD/MM/YYYY', '15/12/26', '2026-12-15'],
    ['MM/DD/YYYY', '12/15/2026', '2026-12-15'],
    ['MM/DD/YYYY', '12152026', '2026-12-15'],
    ['MM/DD/YYYY', '121526', '2026-12-15'],
    ['MM/DD/YYYY', '15/12/2026', null],
    ['YYYY-MM-DD', '2026-12-15', '2026-12-15'],
    ['YYYY-MM-DD', '20261215', '2026-12-15'],
    ['YYYY-MM-DD', '261215', '2026-12-15'],
    ['YYYY-MM-DD', '26-12-15', '2026-12-15'],
    ['an unknown format', '15-12-2026', '2026-12-15'],
    // the calendar
    ['DD-MM-YYYY', '29-02-2028', '2028-02-29'],
    ['DD-MM-YYYY', '29-02-2000', '2000-02-29'],
    ['DD-MM-YYYY', '29-02-2026', null],
    ['DD-MM-YYYY', '29-02-2100', null],
    ['DD-MM-YYYY', '31-04-2026', null],
    ['DD-MM-YYYY', '30-04-2026', '2026-04-30'],
    ['DD-MM-YYYY', '00-01-2026', null],
    ['DD-MM-YYYY', '01-13-2026', null],
    // what is not a date
    ['DD-MM-YYYY', '15-12-202', null],
    ['DD-MM-YYYY', '1512202', null],
    ['DD-MM-YYYY', '15-12/2026', null],
    ['DD-MM-YYYY', '115-12-2026', null],
    ['DD-MM-YYYY', 'tomorrow', null],
    // empty stays empty
    ['DD-MM-YYYY', '', ''],
    ['MM/DD/YYYY', '   ', ''],
  ])('%s: "%s" reads as %s', (format, typed, expected) => {
    expect(readDateText(typed, format)).toBe(expected);
  });
});

describe('calendar steps', () => {
  const d = (year: number, month: number, day: number) => ({ year, month, day });

  it.each([
    [d(2026, 12, 31), 1, d(2027, 1, 1)],
    [d(2028, 3, 1), -1, d(2028, 2, 29)],
    [d(2026, 3, 1), -1, d(2026, 2, 28)],
    [d(2026, 12, 15), -7, d(2026, 12, 8)],
  ])('%o moved by %i days is %o', (from, days, to) => {
    expect(addDays(from, days)).toEqual(to);
  });

  it.each([
    [d(2026, 1, 31), 1, d(2026, 2, 28)],
    [d(2028, 1, 31), 1, d(2028, 2, 29)],
    [d(2026, 12, 15), 1, d(2027, 1, 15)],
    [d(2026, 1, 15), -1, d(2025, 12, 15)],
    [d(2026, 3, 31), -1, d(2026, 2, 28)],
  ])('%o moved by %i months is %o', (from, months, to) => {
    expect(addMonths(from, months)).toEqual(to);
  });

  it('numbers the weekdays from Monday and takes today in the shop zone', () => {
    expect(weekdayOf(d(2026, 12, 14))).toBe(0);
    expect(weekdayOf(d(2026, 12, 20))).toBe(6);
    const lateUtc = new Date('2026-12-15T21:30:00Z');
    expect(todayIn('Asia/Karachi', lateUtc)).toEqual(d(2026, 12, 16));
    expect(todayIn('America/New_York', lateUtc)).toEqual(d(2026, 12, 15));
    expect(todayIn('Not/A_Zone', lateUtc)).toEqual(d(2026, 12, 15));
  });
});
