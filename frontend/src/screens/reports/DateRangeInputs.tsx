import { useId } from 'react';
import { useTranslation } from 'react-i18next';

import { DateField } from '../../ui/DateField';
import { FaultRow } from '../../ui/FaultRow';
import type { DateRange } from './reportDates';

export interface DateRangeInputsProps {
  range: DateRange;
  today: string;
  onChange: (range: DateRange) => void;
}

/**
 * From and To boxes that keep their order; a cleared box keeps its date. The labels name their
 * boxes by id rather than around them, so that a box's error line is not read as part of its name.
 * The error lines stand under both boxes, at the row's width.
 */
export function DateRangeInputs({ range, today, onChange }: DateRangeInputsProps) {
  const { t } = useTranslation();
  const id = useId();
  return (
    <FaultRow className="flex items-start gap-2">
      <label htmlFor={`${id}-from`} className="flex h-10 items-center text-sm">
        {t('sales.from')}
      </label>
      <DateField
        id={`${id}-from`}
        required
        className="w-48"
        value={range.from}
        max={range.to}
        onChange={(iso) => iso && onChange({ ...range, from: iso })}
      />
      <label htmlFor={`${id}-to`} className="flex h-10 items-center text-sm">
        {t('sales.to')}
      </label>
      <DateField
        id={`${id}-to`}
        required
        className="w-48"
        value={range.to}
        min={range.from}
        max={today}
        onChange={(iso) => iso && onChange({ ...range, to: iso })}
      />
    </FaultRow>
  );
}
