import { useTranslation } from 'react-i18next';

import { formatMoney } from '../../../i18n/format';
import { classNames } from '../../../ui/classNames';

export interface AgeingStripProps {
  /** Unpaid amounts 0–30, 31–60, 61–90 and 90+ days old. */
  ageing: [number, number, number, number];
}

const RANGES = ['0–30', '31–60', '61–90', '90+'];

/** How old the unpaid part of a balance is; the oldest box is framed red when anything is in it. */
export function AgeingStrip({ ageing }: AgeingStripProps) {
  const { t } = useTranslation();
  return (
    <div data-testid="account-ageing" className="grid grid-cols-4 gap-2">
      {RANGES.map((range, i) => (
        <div key={range} className={classNames('rounded-md border px-3 py-2', i === 3 && ageing[3] > 0 && 'border-destructive')}>
          <div className="text-xs text-muted-foreground">{t('money.days', { range })}</div>
          <div className="font-medium tabular">{formatMoney(ageing[i])}</div>
        </div>
      ))}
    </div>
  );
}
