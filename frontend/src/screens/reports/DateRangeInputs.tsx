import { useTranslation } from 'react-i18next';

import { Input } from '../../ui/Input';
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
        <Input
          type="date"
          className="w-40"
          value={range.from}
          max={range.to}
          onChange={(e) => e.target.value && onChange({ ...range, from: e.target.value })}
        />
      </label>
      <label className="flex items-center gap-2 text-sm">
        {t('sales.to')}
        <Input
          type="date"
          className="w-40"
          value={range.to}
          min={range.from}
          max={today}
          onChange={(e) => e.target.value && onChange({ ...range, to: e.target.value })}
        />
      </label>
    </div>
  );
}
