import type { JobRow } from '../../bridge/bindings.gen';

export type JobColumnId = 'open' | 'in_progress' | 'ready' | 'done';

/** The board's columns in order, each with the job statuses it holds. */
export const jobColumns: readonly { id: JobColumnId; statuses: readonly string[] }[] = [
  { id: 'open', statuses: ['open'] },
  { id: 'in_progress', statuses: ['in_progress'] },
  { id: 'ready', statuses: ['ready'] },
  { id: 'done', statuses: ['delivered', 'cancelled'] },
];

/** The board's cards by column, each column keeping the order the native side answered. */
export function cardsByColumn(rows: readonly JobRow[]): Record<JobColumnId, JobRow[]> {
  const grouped: Record<JobColumnId, JobRow[]> = { open: [], in_progress: [], ready: [], done: [] };
  for (const row of rows) {
    const column = jobColumns.find((c) => c.statuses.includes(row.status));
    if (column) grouped[column.id].push(row);
  }
  return grouped;
}
