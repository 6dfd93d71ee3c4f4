// The subtitle under a report's name and the file name proposed for its export.

import type { TFunction } from 'i18next';

import type { ReportId } from '../../bridge/bindings.gen';
import { formatDate } from '../../i18n/dates';
import type { DateRange } from './reportDates';

export type ExportExtension = 'csv' | 'xlsx';

/** "As of" today for an undated report, the day for a one-day range, else the range. */
export function reportSubtitle(t: TFunction, undated: boolean, range: DateRange, today: string): string {
  if (undated) return t('reports.asOf', { date: formatDate(today) });
  if (range.from === range.to) return formatDate(range.from);
  return t('reports.range', { from: formatDate(range.from), to: formatDate(range.to) });
}

/** The report id and the range (the To date only when it differs), e.g. "daily-2026-10-09.csv". */
export function exportFileName(id: ReportId, range: DateRange, extension: ExportExtension): string {
  const dates = range.from === range.to ? range.from : `${range.from}-${range.to}`;
  return `${id}-${dates}.${extension}`;
}

/** A4 landscape for reports wider than six columns. */
export function reportPageSize(columnCount: number): 'a4' | 'a4l' {
  return columnCount > 6 ? 'a4l' : 'a4';
}
