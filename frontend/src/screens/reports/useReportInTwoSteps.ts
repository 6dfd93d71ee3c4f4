import { keepPreviousData, useQuery } from '@tanstack/react-query';

import type { Report, ReportFilter, ReportId } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';

/** Enough rows to fill the tallest window; they arrive long before a year's full answer. */
export const firstRowsCount = 200;

export interface ReportInTwoSteps {
  /** The answer to show: one whole answer of the command, never rows of one and totals of another. */
  report: Report | undefined;
  /** `report` holds every row (the first rows alone may not). */
  complete: boolean;
  /** `report` answers an earlier choice while the current one is on its way. */
  stale: boolean;
  error: unknown;
}

/** Every row of the report, under the key the rest of the program refreshes reports by. */
export const fullReportQuery = (id: ReportId, filter: ReportFilter) => ({
  queryKey: queryKeys.report(id, filter),
  queryFn: () => api.runReport(id, filter, null),
  staleTime: 0,
});

/**
 * A report read in two steps: its first rows (with the totals of the whole report) and then every
 * row, asked for only once the first rows are in, so the short answer is never queued behind the
 * long one. A year's bill list runs to tens of megabytes of answer; its first rows are on screen
 * while the rest is on its way.
 */
export function useReportInTwoSteps(id: ReportId, filter: ReportFilter): ReportInTwoSteps {
  const first = useQuery({
    queryKey: [...queryKeys.report(id, filter), 'first'] as const,
    queryFn: () => api.runReport(id, filter, firstRowsCount),
    staleTime: 0,
    placeholderData: keepPreviousData,
  });
  const firstSettled = !first.isPlaceholderData && (first.isSuccess || first.isError);
  const full = useQuery({
    ...fullReportQuery(id, filter),
    placeholderData: keepPreviousData,
    enabled: firstSettled,
  });
  const error = full.isError ? full.error : first.isError && !first.isPlaceholderData ? first.error : null;

  if (full.data && !full.isPlaceholderData) return { report: full.data, complete: true, stale: false, error };
  if (first.data && !first.isPlaceholderData) return { report: first.data, complete: false, stale: false, error };
  // Nothing of the current choice yet: the last answer shown stays, dimmed.
  if (full.data) return { report: full.data, complete: true, stale: true, error };
  return { report: first.data, complete: false, stale: first.data !== undefined, error };
}
