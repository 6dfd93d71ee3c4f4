// A time of day as the shop types it: "HH:MM" on the 24-hour clock, the shop's time format.
// The hour may have one digit, the parts may be apart by ":", "." or a space, or not at all
// (3 or 4 digits: 930, 1430).

/** "HH:MM" for a typed time of day, "" for an empty text, null for a text that is no time. */
export function readTimeText(text: string): string | null {
  const typed = text.trim();
  if (typed === '') return '';
  const m = /^(\d{1,2})[:. ](\d{2})$/.exec(typed) ?? /^(\d{1,2})(\d{2})$/.exec(typed);
  if (!m) return null;
  const hour = Number(m[1]);
  const minute = Number(m[2]);
  if (hour > 23 || minute > 59) return null;
  return `${String(hour).padStart(2, '0')}:${m[2]}`;
}
