import { classNames } from '../../ui/classNames';
import { CustomerOptionText } from './CustomerOptionText';
import type { PickerOption } from './pickerOptions';
import { VehicleOptionText } from './VehicleOptionText';

export interface PickerOptionItemProps {
  option: PickerOption;
  highlighted: boolean;
  onTake: () => void;
}

/** One choice in the customer picker's list; a click takes it. */
export function PickerOptionItem({ option, highlighted, onTake }: PickerOptionItemProps) {
  return (
    <li
      role="option"
      aria-selected={highlighted}
      onClick={onTake}
      className={classNames(
        'flex cursor-pointer items-center gap-3 rounded-md border px-3 py-2',
        highlighted ? 'border-primary bg-accent' : 'border-transparent',
      )}
    >
      {option.kind === 'vehicle' ? <VehicleOptionText lookup={option.lookup} /> : <CustomerOptionText row={option.row} />}
    </li>
  );
}
