import { useTranslation } from 'react-i18next';

import type { JobCardView } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';

export interface JobTotalsProps {
  view: JobCardView;
  unsaved: boolean;
}

/** The native side's prices of the saved card; they change only when the card is saved. */
export function JobTotals({ view, unsaved }: JobTotalsProps) {
  const { t } = useTranslation();
  return (
    <div data-testid="job-totals" className="flex flex-wrap items-baseline justify-end gap-x-6 gap-y-1 tabular">
      <span>
        {t('jobs.parts')}: {formatMoney(view.partsPaisa)}
      </span>
      <span>
        {t('jobs.labour')}: {formatMoney(view.labourPaisa)}
      </span>
      <span className="text-lg font-bold">
        {t('jobs.estimateTotal')}: {formatMoney(view.estimatePaisa)}
      </span>
      {unsaved && <span className="text-warning">{t('jobs.unsaved')}</span>}
    </div>
  );
}
