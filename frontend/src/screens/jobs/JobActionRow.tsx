import { Printer } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { JobCardView } from '../../bridge/bindings.gen';
import { Button } from '../../ui/Button';
import { estimateButtons, statusButtons } from './jobButtons';

export interface JobActionRowProps {
  /** The saved card, or null for a card never saved. */
  view: JobCardView | null;
  busy: boolean;
  hasVehicle: boolean;
  hasLines: boolean;
  onSave: () => void;
  onEstimate: (status: string) => void;
  onStatus: (status: string) => void;
  onPrint: (estimate: boolean) => void;
  onCancel: () => void;
  onBill: () => void;
}

const hint = 'rounded border border-current/40 px-1 text-xs opacity-80';

/** The buttons of an open card: save, the estimate and status steps, prints, cancel and billing. */
export function JobActionRow({ view, busy, hasVehicle, hasLines, onSave, onEstimate, onStatus, onPrint, onCancel, onBill }: JobActionRowProps) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-wrap items-center gap-2">
      <Button size="sm" data-testid="save-job" aria-keyshortcuts="Control+S" disabled={busy || !hasVehicle} onClick={onSave}>
        {t('common.save')}
        <kbd aria-hidden="true" className={hint}>
          Ctrl+S
        </kbd>
      </Button>
      {view &&
        estimateButtons(view.estimateStatus).map((b) => (
          <Button size="sm" key={b.status} variant="outline" disabled={busy} onClick={() => onEstimate(b.status)}>
            {t(b.labelKey)}
          </Button>
        ))}
      {view &&
        statusButtons(view.status).map((b) => (
          <Button size="sm" key={b.status} variant="secondary" disabled={busy} onClick={() => onStatus(b.status)}>
            {t(b.labelKey)}
          </Button>
        ))}
      <div className="ms-auto flex flex-wrap items-center gap-2">
        <Button size="sm" variant="outline" disabled={busy || !hasVehicle} onClick={() => onPrint(false)}>
          <Printer className="h-4 w-4" aria-hidden="true" />
          {t('jobs.printJob')}
        </Button>
        <Button size="sm" variant="outline" disabled={busy || !hasVehicle} onClick={() => onPrint(true)}>
          <Printer className="h-4 w-4" aria-hidden="true" />
          {t('jobs.printEstimate')}
        </Button>
        {view && (
          <Button size="sm" variant="ghost" className="text-destructive" disabled={busy} onClick={onCancel}>
            {t('jobs.cancel')}
          </Button>
        )}
        <Button size="sm" data-testid="job-to-bill" aria-keyshortcuts="Control+I" disabled={busy || !hasVehicle || !hasLines} onClick={onBill}>
          {t('jobs.toBill')}
          <kbd aria-hidden="true" className={hint}>
            Ctrl+I
          </kbd>
        </Button>
      </div>
    </div>
  );
}
