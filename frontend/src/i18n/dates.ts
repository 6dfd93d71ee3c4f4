// Dates and times in the shop's regional format.
//
// Business dates ("YYYY-MM-DD") are only rearranged, never converted: a business date belongs to
// the shop's calendar already. Instants are shown in the shop's own time zone, whatever zone the
// computer is set to; an unknown zone falls back to UTC rather than failing.

import type { RegionalSettings } from '../bridge/bindings.gen';
import { currentRegional } from './regional';

function arrange(year: string, month: string, day: string, dateFormat: string): string {
  switch (dateFormat) {
    case 'DD/MM/YYYY':
      return `${day}/${month}/${year}`;
    case 'MM/DD/YYYY':
      return `${month}/${day}/${year}`;
    case 'YYYY-MM-DD':
      return `${year}-${month}-${day}`;
    default:
      return `${day}-${month}-${year}`;
  }
}

/** The text's leading "YYYY-MM-DD" in the regional date format; other texts come back unchanged. */
export function formatDate(text: string, r: RegionalSettings = currentRegional()): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(text);
  return m ? arrange(m[1], m[2], m[3], r.dateFormat) : text;
}

const formatters = new Map<string, Intl.DateTimeFormat>();

function formatterFor(timeZone: string): Intl.DateTimeFormat {
  let f = formatters.get(timeZone);
  if (!f) {
    let zone = timeZone;
    try {
      new Intl.DateTimeFormat('en-GB', { timeZone: zone });
    } catch {
      zone = 'UTC';
    }
    f = new Intl.DateTimeFormat('en-GB', {
      timeZone: zone,
      hourCycle: 'h23',
      year: 'numeric',
      month: '2-digit',
      day: '2-digit',
      hour: '2-digit',
      minute: '2-digit',
    });
    formatters.set(timeZone, f);
  }
  return f;
}

interface LocalParts {
  year: string;
  month: string;
  day: string;
  hour: string;
  minute: string;
}

function localParts(instant: string, timeZone: string): LocalParts | null {
  const at = new Date(instant);
  if (Number.isNaN(at.getTime())) return null;
  const parts: Record<string, string> = {};
  for (const p of formatterFor(timeZone).formatToParts(at)) parts[p.type] = p.value;
  return {
    year: parts.year ?? '',
    month: parts.month ?? '',
    day: parts.day ?? '',
    hour: parts.hour ?? '',
    minute: parts.minute ?? '',
  };
}

/** "HH:MM" of an instant in the shop's zone, or the empty text for an unreadable instant. */
export function formatTime(instant: string, r: RegionalSettings = currentRegional()): string {
  const p = localParts(instant, r.timezone);
  return p ? `${p.hour}:${p.minute}` : '';
}

/** The regional date and "HH:MM" of an instant in the shop's zone, or the empty text. */
export function formatDateTime(instant: string, r: RegionalSettings = currentRegional()): string {
  const p = localParts(instant, r.timezone);
  return p ? `${arrange(p.year, p.month, p.day, r.dateFormat)} ${p.hour}:${p.minute}` : '';
}

/** The zone the computer reports, or "UTC". */
export function systemTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || 'UTC';
  } catch {
    return 'UTC';
  }
}

/** Zone names for a zone picker: the platform's list plus UTC, the computer's and the shop's zone. */
export function timeZoneList(r: RegionalSettings = currentRegional()): string[] {
  let zones: string[];
  try {
    zones = Intl.supportedValuesOf('timeZone');
  } catch {
    zones = [];
  }
  return [...new Set([...zones, 'UTC', systemTimeZone(), r.timezone])].sort();
}
