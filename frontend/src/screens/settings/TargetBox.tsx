import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { TargetRow } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { formatMoney } from '../../i18n/format';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';

export const monthKeys = ['jan', 'feb', 'mar', 'apr', 'may', 'jun', 'jul', 'aug', 'sep', 'oct', 'nov', 'dec'] as const;

export interface TargetBoxProps {
  row: TargetRow;
  year: number;
}

/** The colour of a month's sold amount: only a month with a target is judged. */
export function soldClass(target: number, achieved: number): string | undefined {
  if (target <= 0) return undefined;
  return achieved >= target ? 'font-semibold text-success' : 'font-semibold text-destructive';
}

/** One sales person's twelve monthly targets for the year, and what they sold. */
export function TargetBox({ row, year }: TargetBoxProps) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [targets, setTargets] = useState(row.targetsPaisa);
  const save = useMutation({
    mutationFn: (targetsPaisa: number[]) => api.saveSalesTargets(row.staffId, year, targetsPaisa),
    onSuccess: (rows) => queryClient.setQueryData(queryKeys.targets(year), rows),
  });

  const changed = targets.some((paisa, i) => paisa !== row.targetsPaisa[i]);
  const setMonth = (month: number, paisa: number) => setTargets((all) => all.map((v, i) => (i === month ? paisa : v)));

  return (
    <div data-testid={`targets-${row.staff}`} className="rounded-lg border p-4">
      <div className="mb-2 flex items-center justify-between">
        <span className="font-semibold" dir="auto">
          {row.staff}
        </span>
        <Button size="sm" disabled={!changed || save.isPending} onClick={() => save.mutate(targets)}>
          {t('common.save')}
        </Button>
      </div>
      <table className="w-full table-fixed text-sm">
        <thead>
          <tr className="text-muted-foreground">
            <th className="w-16" />
            {monthKeys.map((key) => (
              <th key={key} className="px-0.5 text-end font-medium">
                {t(`targets.months.${key}`)}
              </th>
            ))}
          </tr>
        </thead>
        <tbody>
          <tr>
            <th className="text-start font-medium">{t('targets.target')}</th>
            {monthKeys.map((key, i) => (
              <td key={key} className="px-0.5">
                <AmountInput
                  optional
                  className="h-9 px-1.5 text-sm"
                  aria-label={t('targets.targetFor', { month: t(`targets.months.${key}`) })}
                  value={targets[i] === 0 ? null : targets[i]}
                  onChange={(paisa) => setMonth(i, paisa ?? 0)}
                />
              </td>
            ))}
          </tr>
          <tr>
            <th className="text-start font-medium">{t('targets.achieved')}</th>
            {monthKeys.map((key, i) => (
              <td key={key} className={classNames('px-0.5 pt-1 text-end tabular', soldClass(row.targetsPaisa[i], row.achievedPaisa[i]))}>
                {row.achievedPaisa[i] === 0 ? '' : formatMoney(row.achievedPaisa[i])}
              </td>
            ))}
          </tr>
        </tbody>
      </table>
      {save.isError && <p className="mt-2 text-sm text-destructive">{errorText(t, save.error)}</p>}
    </div>
  );
}
