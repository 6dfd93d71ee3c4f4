import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';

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
  });
  const firstSettled = first.isSuccess || first.isError;
  const full = useQuery({
    ...fullReportQuery(id, filter),
    enabled: firstSettled,
  });
  const error = full.isError ? full.error : first.isError ? first.error : null;

  const current: ShownAnswer | undefined = full.data
    ? { report: full.data, complete: true }
    : first.data
      ? { report: first.data, complete: false }
      : undefined;
  // Nothing of the current choice yet: the answer last shown stays, dimmed. (A query's own
  // placeholder could be older than that: the full answer of two choices back.)
  const [lastShown, setLastShown] = useState<ShownAnswer | undefined>(undefined);
  if (current && current.report !== lastShown?.report) setLastShown(current);
  const shown = current ?? lastShown;
  return { report: shown?.report, complete: shown?.complete ?? false, stale: !current && shown !== undefined, error };
}

interface ShownAnswer {
  report: Report;
  complete: boolean;
}
