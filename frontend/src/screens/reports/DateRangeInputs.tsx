import { useTranslation } from 'react-i18next';

import { DateField } from '../../ui/DateField';
import type { DateRange } from './reportDates';

export interface DateRangeInputsProps {
  range: DateRange;
  today: string;
  onChange: (range: DateRange) => void;
}

/** From and To boxes that keep their order; a cleared box keeps its date. */
export function DateRangeInputs({ range, today, onChange }: DateRangeInputsProps) {
  const { t } = useTranslation();
  return (
    <div className="flex items-center gap-2">
      <label className="flex items-center gap-2 text-sm">
        {t('sales.from')}
        <DateField required className="w-48" value={range.from} max={range.to} onChange={(iso) => iso && onChange({ ...range, from: iso })} />
      </label>
      <label className="flex items-center gap-2 text-sm">
        {t('sales.to')}
        <DateField required className="w-48" value={range.to} min={range.from} max={today} onChange={(iso) => iso && onChange({ ...range, to: iso })} />
      </label>
    </div>
  );
}
