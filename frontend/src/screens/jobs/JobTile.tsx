import { useTranslation } from 'react-i18next';

import type { JobRow } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';
import { classNames } from '../../ui/classNames';
import { promisedWhen } from './promisedWhen';

export interface JobTileProps {
  job: JobRow;
  onOpen: () => void;
}

const chipLook: Record<string, string> = {
  approved: 'bg-success/15 text-success',
  rejected: 'bg-destructive/10 text-destructive',
};

/** One card on the board: the vehicle first, as the workshop knows it by its plate. */
export function JobTile({ job, onOpen }: JobTileProps) {
  const { t } = useTranslation();
  const facts = [
    job.mechanic,
    job.bay !== null ? t('print.dockN', { n: job.bay }) : null,
    job.promisedAt ? t('jobs.promisedShort', { when: promisedWhen(job.promisedAt) }) : null,
  ].filter(Boolean);

  return (
    <button
      type="button"
      data-testid="job-tile"
      onClick={onOpen}
      className="flex w-full flex-col gap-1 rounded-md border bg-background p-3 text-start shadow-sm hover:border-primary focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
    >
      <span className="flex items-baseline justify-between gap-2">
        <span className="font-mono font-bold">{job.regNo}</span>
        <span className="font-mono text-xs text-muted-foreground">{job.jobNo}</span>
      </span>
      <span dir="auto" className="truncate">
        {job.vehicle} · {job.customer}
      </span>
      {facts.length > 0 && <span className="text-sm text-muted-foreground">{facts.join(' · ')}</span>}
      <span className="flex items-center justify-between gap-2">
        <span className={classNames('rounded px-2 py-0.5 text-xs font-medium', chipLook[job.estimateStatus] ?? 'bg-muted text-muted-foreground')}>
          {t(`jobs.estimate.${job.estimateStatus}`)}
        </span>
        <span className="tabular">{formatMoney(job.estimatePaisa)}</span>
      </span>
      {job.invoiceNo && <span className="text-sm text-success">{t('jobs.billed', { no: job.invoiceNo })}</span>}
      {job.status === 'cancelled' && <span className="text-sm text-destructive">{t('jobs.status.cancelled')}</span>}
    </button>
  );
}
