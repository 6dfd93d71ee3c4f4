import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';

import type { Cell, Report, ReportFilter, ReportId } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';

/** Enough rows to fill the tallest window; they arrive long before a year's full answer. */
export const firstRowsCount = 200;

/** Rows per call for the rest: an answer small enough to read and draw well within a frame's budget. */
export const pieceRowsCount = 5000;

export interface ReportInTwoSteps {
  /** The answer to show: rows and totals of one build of the current choice, never mixed with another's. */
  report: Report | undefined;
  /** `report` holds every row (the first rows alone may not). */
  complete: boolean;
  /** `report` answers an earlier choice while the current one is on its way. */
  stale: boolean;
  error: unknown;
}

/** What has come in so far of one choice's rows. */
interface Progress {
  choice: string;
  report: Report;
}

const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/**
 * Every row of the report, read in stretches of `pieceRowsCount` from the report the program keeps
 * after its first call, giving the page its turn between them. Each stretch names the build it was
 * cut from: when a write in between made the program build the report again, the rows read so far
 * belong to the old build and the reading starts over.
 */
async function readInPieces(
  shape: Report,
  id: ReportId,
  filter: ReportFilter,
  signal: AbortSignal,
  onProgress: (report: Report) => void,
): Promise<Report> {
  let rows: Cell[][] = [];
  let build: number | null = null;
  for (;;) {
    const piece = await api.reportRows(id, filter, rows.length, pieceRowsCount);
    if (signal.aborted) throw new DOMException('The choice changed', 'AbortError');
    if (build !== null && piece.build !== build) {
      build = piece.build;
      rows = [];
      continue;
    }
    build = piece.build;
    rows = rows.concat(piece.rows);
    const report: Report = { ...shape, rows, totals: piece.totals };
    if (rows.length >= piece.rowCount || piece.rows.length === 0) return report;
    onProgress(report);
    await nextTask();
  }
}

/**
 * A report read in two steps: its first rows (with the totals of the whole report) and then every
 * row in short answers, asked for only once the first rows are in, so the short answer is never
 * queued behind the long ones. A year's bill list runs to tens of megabytes of answer; its first
 * rows are on screen at once and the rest fills in without holding the page.
 */
export function useReportInTwoSteps(id: ReportId, filter: ReportFilter): ReportInTwoSteps {
  const choice = JSON.stringify([id, filter]);
  const first = useQuery({ ...queries.reportFirstRows(id, filter, firstRowsCount), staleTime: 0 });
  const [progress, setProgress] = useState<Progress | undefined>(undefined);
  // The same cache entry as the report in one answer, filled here in short answers.
  const full = useQuery({
    queryKey: queries.report(id, filter).queryKey,
    queryFn: ({ signal }) =>
      readInPieces(first.data as Report, id, filter, signal, (report) => {
        if (!signal.aborted) setProgress({ choice, report });
      }),
    enabled: first.isSuccess,
    staleTime: 0,
    // Comparing a year's rows with the last answer's would hold the page as long as parsing them.
    structuralSharing: false,
  });
  const error = full.isError ? full.error : first.isError ? first.error : null;

  const partial = progress?.choice === choice && progress.report.rows.length > (first.data?.rows.length ?? 0);
  const current: ShownAnswer | undefined = full.data
    ? { report: full.data, complete: true }
    : partial && progress
      ? { report: progress.report, complete: false }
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
