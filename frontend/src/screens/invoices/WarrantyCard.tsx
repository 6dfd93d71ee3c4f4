import { useMutation } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { WarrantyRow } from '../../bridge/bindings.gen';
import { errorText } from '../../bridge/result';
import { formatDate } from '../../i18n/dates';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Input } from '../../ui/Input';
import { nextStatus, shownStatus } from './warrantyStatus';

export interface WarrantyCardProps {
  row: WarrantyRow;
}

/** One warranty with its period and state; a live one can be claimed, a claimed one reopened. */
export function WarrantyCard({ row }: WarrantyCardProps) {
  const { t } = useTranslation();
  const [note, setNote] = useState('');
  const shown = shownStatus(row);
  const next = nextStatus(row.status);
  const change = useMutation({
    mutationFn: (update: { status: string; note: string }) => api.setWarrantyStatus(row.id, update.status, update.note),
    onSuccess: () => {
      setNote('');
    },
  });

  return (
    <div className="grid gap-1 rounded-md border p-3" data-testid="warranty-row">
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-semibold" dir="auto">
          {row.product}
        </span>
        {row.serial && <span className="font-mono text-sm">{row.serial}</span>}
        <span
          className={classNames(
            'rounded-full px-2 py-0.5 text-xs font-medium',
            shown === 'active' ? 'bg-success/15 text-success' : 'bg-destructive/10 text-destructive',
          )}
        >
          {t(`warranty.status.${shown}`)}
        </span>
        <span className="ms-auto text-sm text-muted-foreground" dir="auto">
          {[row.invoiceNo, row.customer, row.phone].filter(Boolean).join(' · ')}
        </span>
      </div>
      <div className="flex flex-wrap items-center gap-3 text-sm">
        <span>{t('warranty.period', { from: formatDate(row.startsOn), to: formatDate(row.endsOn) })}</span>
        {shown === 'active' && <span>{t('warranty.daysLeft', { count: row.daysLeft })}</span>}
        {row.notes && (
          <span className="text-muted-foreground" dir="auto">
            {row.notes}
          </span>
        )}
      </div>
      {next && (
        <div className="flex items-center gap-2">
          <Input
            className="h-9 flex-1 text-sm"
            dir="auto"
            aria-label={t('warranty.note')}
            placeholder={t('warranty.note')}
            value={note}
            onChange={(e) => setNote(e.target.value)}
          />
          <Button
            size="sm"
            variant={next === 'claimed' ? 'outline' : 'ghost'}
            disabled={change.isPending}
            onClick={() => change.mutate({ status: next, note })}
          >
            {t(next === 'claimed' ? 'warranty.claim' : 'warranty.reopen')}
          </Button>
        </div>
      )}
      {change.isError && <p className="text-sm text-destructive">{errorText(t, change.error)}</p>}
    </div>
  );
}
