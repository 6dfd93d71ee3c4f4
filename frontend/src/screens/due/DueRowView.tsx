import { useMutation } from '@tanstack/react-query';
import { Copy } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { DueRow, Outcome } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { errorText } from '../../bridge/result';
import { textLimits } from '../../bridge/textLimits';
import { formatDate } from '../../i18n/dates';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Input } from '../../ui/Input';
import { amountOrKm } from './amountOrKm';
import { isCustomerKind, itemText, lateness, outcomes, type DueKind } from './dueKinds';

export interface DueRowViewProps {
  row: DueRow;
  kind: DueKind;
  onCopyPhone: (phone: string) => void;
}

/** One person to call: who, what is due and when, the last call, and the result of this call. */
export function DueRowView({ row, kind, onCopyPhone }: DueRowViewProps) {
  const { t } = useTranslation();
  const [note, setNote] = useState('');

  const record = useMutation({
    mutationFn: (call: { outcome: Outcome; note: string }) => api.recordOutcome(row.id, call.outcome, call.note),
    onSuccess: () => {
      setNote('');
    },
  });

  const late = row.daysLate > 0;
  return (
    <tr data-testid="due-row" className="border-b align-top">
      <td className="py-2 pe-3">
        <div className="font-semibold" dir="auto">
          {row.customer}
        </div>
        {row.area && (
          <div className="text-sm text-muted-foreground" dir="auto">
            {row.area}
          </div>
        )}
      </td>
      <td className="py-2 pe-3">
        <button
          type="button"
          title={t('due.copyPhone')}
          onClick={() => onCopyPhone(row.phone)}
          className="inline-flex items-center gap-1 font-mono text-sm hover:text-primary"
        >
          {row.phone}
          <Copy className="h-3.5 w-3.5" aria-hidden="true" />
        </button>
      </td>
      <td className="py-2 pe-3" dir="auto">
        {isCustomerKind(kind) ? (row.lastVisit ? formatDate(row.lastVisit) : '—') : itemText(row)}
      </td>
      <td className={classNames('py-2 pe-3 whitespace-nowrap', late && 'font-semibold text-destructive')}>
        <div>{formatDate(row.dueDate)}</div>
        <div className="text-sm">{lateness(t, row.daysLate)}</div>
      </td>
      <td className="py-2 pe-3 text-end tabular whitespace-nowrap">{amountOrKm(row, true)}</td>
      <td className="py-2 pe-3">
        {row.lastOutcome && <div className="font-semibold">{t(`due.outcomes.${row.lastOutcome}`)}</div>}
        {row.lastNote && (
          <div className="text-sm text-muted-foreground" dir="auto">
            {row.lastNote}
          </div>
        )}
      </td>
      <td className="py-2">
        <div className="flex flex-wrap items-center gap-1.5">
          <Input
            value={note}
            maxLength={textLimits.dueOutcomeNote}
            placeholder={t('due.note')}
            aria-label={t('due.note')}
            onChange={(e) => setNote(e.target.value)}
            className="h-9 w-36 text-sm"
            disabled={record.isPending}
          />
          {outcomes.map((outcome) => (
            <Button
              key={outcome}
              size="sm"
              variant={outcome === 'not_interested' ? 'ghost' : 'outline'}
              disabled={record.isPending}
              onClick={() => record.mutate({ outcome, note })}
            >
              {t(`due.outcomes.${outcome}`)}
            </Button>
          ))}
        </div>
        {record.isError && <p className="mt-1 text-sm text-destructive">{errorText(t, record.error)}</p>}
      </td>
    </tr>
  );
}
