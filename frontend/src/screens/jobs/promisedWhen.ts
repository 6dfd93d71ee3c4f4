import type { RegionalSettings } from '../../bridge/bindings.gen';
import { formatDate } from '../../i18n/dates';
import { currentRegional } from '../../i18n/regional';

/**
 * A promised time as a date-time box writes it ("2026-10-09T14:30", or a bare date) in the
 * regional date format, followed by the "HH:MM" when it has one.
 */
export function promisedWhen(promisedAt: string, r: RegionalSettings = currentRegional()): string {
  const date = formatDate(promisedAt.slice(0, 10), r);
  return promisedAt.length > 10 ? `${date} ${promisedAt.slice(11, 16)}` : date;
}
