import { useTranslation } from 'react-i18next';

import type { JobRow } from '../../bridge/bindings.gen';
import type { JobColumnId } from './jobColumns';
import { JobTile } from './JobTile';

export interface JobColumnProps {
  id: JobColumnId;
  jobs: JobRow[];
  onOpen: (id: number) => void;
}

/** One column of the board with its count. */
export function JobColumn({ id, jobs, onOpen }: JobColumnProps) {
  const { t } = useTranslation();
  const title = t(`jobs.status.${id}`);
  return (
    <section aria-label={title} data-testid={`column-${id}`} className="flex min-w-0 flex-col gap-2 rounded-lg bg-secondary/60 p-3">
      <h2 className="flex items-center justify-between font-semibold">
        {title}
        <span className="rounded-full bg-background px-2 text-sm tabular text-muted-foreground">{jobs.length}</span>
      </h2>
      {jobs.map((job) => (
        <JobTile key={job.id} job={job} onOpen={() => onOpen(job.id)} />
      ))}
    </section>
  );
}
