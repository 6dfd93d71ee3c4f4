// How the backup and About tabs show sizes and the time a backup was taken.

import { formatDate } from '../../i18n/dates';

/** A backup's size in whole kilobytes: 1,536 bytes read "2 KB". */
export function kilobytes(bytes: number): string {
  return `${Math.round(bytes / 1024)} KB`;
}

/** The database's size in megabytes with one decimal: 1,572,864 bytes read "1.5 MB". */
export function megabytes(bytes: number): string {
  return `${(bytes / 1024 / 1024).toFixed(1)} MB`;
}

/** "YYYY-MM-DD HH:MM" from a backup's file name as the shop writes dates, then the time; empty when unknown. */
export function takenAtText(takenAt: string | null): string {
  if (!takenAt) return '';
  return `${formatDate(takenAt.slice(0, 10))} ${takenAt.slice(11)}`;
}
