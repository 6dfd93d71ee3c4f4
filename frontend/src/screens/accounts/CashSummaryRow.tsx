import type { ReactNode } from 'react';

import { formatMoney } from '../../i18n/format';
import { classNames } from '../../ui/classNames';

export interface CashSummaryRowProps {
  label: ReactNode;
  paisa: number;
  hint?: string;
  bold?: boolean;
  red?: boolean;
  className?: string;
  testId?: string;
}

export function CashSummaryRow({ label, paisa, hint, bold, red, className, testId }: CashSummaryRowProps) {
  return (
    <div className={classNames('flex items-baseline justify-between gap-3', bold && 'font-semibold', red && 'text-destructive', className)}>
      <span>
        {label}
        {hint && <span className="ms-1 text-sm font-normal text-muted-foreground">({hint})</span>}
      </span>
      <span className="tabular whitespace-nowrap" data-testid={testId}>
        {formatMoney(paisa)}
      </span>
    </div>
  );
}
