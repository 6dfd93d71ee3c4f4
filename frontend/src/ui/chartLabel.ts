import { formatDate } from '../i18n/dates';

/** A chart's label: an exact business date in the regional format, any other text as it is. */
export function chartLabel(label: string | null | undefined): string {
  if (label === null || label === undefined) return '';
  return /^\d{4}-\d{2}-\d{2}$/.test(label) ? formatDate(label) : label;
}
