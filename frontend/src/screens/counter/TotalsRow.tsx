import { formatMoney } from '../../i18n/format';
import { classNames } from '../../ui/classNames';

export interface TotalsRowProps {
  label: string;
  paisa: number;
  strong?: boolean;
  muted?: boolean;
}

/** A label at the start and its amount at the end. */
export function TotalsRow({ label, paisa, strong = false, muted = false }: TotalsRowProps) {
  return (
    <div className={classNames('flex items-baseline justify-between gap-3', strong && 'font-semibold', muted && 'text-muted-foreground')}>
      <span>{label}</span>
      <span className="tabular whitespace-nowrap">{formatMoney(paisa)}</span>
    </div>
  );
}
