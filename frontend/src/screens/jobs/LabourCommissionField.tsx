import { useMutation, useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Input } from '../../ui/Input';
import { Label } from '../../ui/Label';
import { percentText, percentToBp } from './commissionPercent';

/** The owner's share of each labour line paid to its mechanic, typed as a percentage. */
export function LabourCommissionField() {
  const { t } = useTranslation();
  const stored = useQuery(queries.labourCommission());
  // The user's own text while editing; null shows the stored value.
  const [typed, setTyped] = useState<string | null>(null);
  const save = useMutation({
    mutationFn: (bp: number) => api.setLabourCommission(bp),
    onSuccess: () => {
      setTyped(null);
    },
  });

  const commit = () => {
    if (typed === null || save.isPending) return;
    const bp = percentToBp(typed);
    if (bp !== null) save.mutate(bp);
  };

  const shown = typed ?? (stored.data === undefined ? '' : percentText(stored.data));
  return (
    <div className="flex items-center gap-2">
      <Label htmlFor="labour-commission">{t('jobs.labourCommission')}</Label>
      <Input
        id="labour-commission"
        inputMode="decimal"
        className="w-20 text-end tabular"
        value={shown}
        onChange={(e) => setTyped(e.target.value)}
        onBlur={commit}
        onKeyDown={(e) => e.key === 'Enter' && commit()}
      />
      <span>%</span>
      {save.isError && <span className="text-sm text-destructive">{errorText(t, save.error)}</span>}
    </div>
  );
}
