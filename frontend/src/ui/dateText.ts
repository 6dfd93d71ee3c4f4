// Business dates as the shop types them, and the calendar steps the date field takes.
//
// A business date travels as "YYYY-MM-DD" (the commands' form) and is shown in the region's
// date format. Typing follows the same order as the format, with any of "-", "/", "." or a space
// between the parts, or none at all (6 or 8 digits). A two-digit year is of this century. Only
// dates of the calendar are read: 31-04 and 29-02 outside a leap year are refused.

import type { DateFormatId } from '../i18n/regional';

export interface CalendarDate {
  year: number;
  month: number; // 1-12
  day: number;
}

type Part = 'D' | 'M' | 'Y';

/** The order of the parts in a format; an unknown format reads like "DD-MM-YYYY", as it shows. */
function partOrder(dateFormat: string): Part[] {
  switch (dateFormat as DateFormatId) {
    case 'MM/DD/YYYY':
      return ['M', 'D', 'Y'];
    case 'YYYY-MM-DD':
      return ['Y', 'M', 'D'];
    default:
      return ['D', 'M', 'Y'];
  }
}

export function isLeapYear(year: number): boolean {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

export function daysInMonth(year: number, month: number): number {
  return [31, isLeapYear(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
}

function isCalendarDate({ year, month, day }: CalendarDate): boolean {
  return year >= 1000 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

/** Splits unseparated digits by the format's order: 8 digits carry a 4-digit year, 6 a 2-digit one. */
function splitDigits(digits: string, order: Part[]): string[] | null {
  const yearLength = digits.length === 8 ? 4 : digits.length === 6 ? 2 : 0;
  if (!yearLength) return null;
  const parts: string[] = [];
  let at = 0;
  for (const part of order) {
    const length = part === 'Y' ? yearLength : 2;
    parts.push(digits.slice(at, at + length));
    at += length;
  }
  return parts;
}

/**
 * The date `text` names in `dateFormat`: its "YYYY-MM-DD", "" for an empty text, or null for a
 * text that is no date of the calendar.
 */
export function readDateText(text: string, dateFormat: string): string | null {
  const trimmed = text.trim();
  if (trimmed === '') return '';
  const order = partOrder(dateFormat);
  let parts: string[] | null;
  if (/^\d+$/.test(trimmed)) parts = splitDigits(trimmed, order);
  else if (/^\d{1,4}([-/. ])\d{1,2}\1\d{1,4}$/.test(trimmed)) parts = trimmed.split(/[-/. ]/);
  else parts = null;
  if (!parts) return null;
  const value: Record<Part, string> = { D: '', M: '', Y: '' };
  order.forEach((part, i) => (value[part] = parts[i]));
  if (value.D.length > 2 || value.M.length > 2 || (value.Y.length !== 2 && value.Y.length !== 4)) return null;
  const date: CalendarDate = {
    year: value.Y.length === 2 ? 2000 + Number(value.Y) : Number(value.Y),
    month: Number(value.M),
    day: Number(value.D),
  };
  return isCalendarDate(date) ? isoOf(date) : null;
}

const two = (n: number) => String(n).padStart(2, '0');

export function isoOf({ year, month, day }: CalendarDate): string {
  return `${String(year).padStart(4, '0')}-${two(month)}-${two(day)}`;
}

/** The parts of a "YYYY-MM-DD", or null for any other text. */
export function calendarDateOf(iso: string): CalendarDate | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (!m) return null;
  const date = { year: Number(m[1]), month: Number(m[2]), day: Number(m[3]) };
  return isCalendarDate(date) ? date : null;
}

/** `date` moved by whole days, across months and years. */
export function addDays(date: CalendarDate, days: number): CalendarDate {
  const at = new Date(Date.UTC(date.year, date.month - 1, date.day + days));
  return { year: at.getUTCFullYear(), month: at.getUTCMonth() + 1, day: at.getUTCDate() };
}

/** `date` moved by whole months; a day past the new month's end becomes its last day (31-01 + 1 = 28-02). */
export function addMonths(date: CalendarDate, months: number): CalendarDate {
  const index = date.year * 12 + (date.month - 1) + months;
  const year = Math.floor(index / 12);
  const month = (index % 12) + 1;
  return { year, month, day: Math.min(date.day, daysInMonth(year, month)) };
}

/** 0 for Monday to 6 for Sunday: the calendar's weeks start on Monday. */
export function weekdayOf(date: CalendarDate): number {
  return (new Date(Date.UTC(date.year, date.month - 1, date.day)).getUTCDay() + 6) % 7;
}

/** Today in the shop's time zone. */
export function todayIn(timeZone: string, now: Date = new Date()): CalendarDate {
  let zone = timeZone;
  try {
    new Intl.DateTimeFormat('en-CA', { timeZone: zone });
  } catch {
    zone = 'UTC';
  }
  const parts: Record<string, string> = {};
  for (const p of new Intl.DateTimeFormat('en-CA', { timeZone: zone, year: 'numeric', month: '2-digit', day: '2-digit' }).formatToParts(now)) {
    parts[p.type] = p.value;
  }
  return { year: Number(parts.year), month: Number(parts.month), day: Number(parts.day) };
}
