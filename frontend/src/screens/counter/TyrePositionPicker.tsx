import { classNames } from '../../ui/classNames';

export interface TyrePositionPickerProps {
  positions: readonly string[];
  chosen: readonly string[];
  /** How many positions the line's tyres can fill. */
  max: number;
  labelOf: (position: string) => string;
  onChange: (chosen: string[]) => void;
}

/** Where the line's tyres go on the vehicle: one toggle per position, no more than there are tyres. */
export function TyrePositionPicker({ positions, chosen, max, labelOf, onChange }: TyrePositionPickerProps) {
  const full = chosen.length >= max;
  return (
    <div role="group" aria-label="tyre positions" className="mt-1 flex flex-wrap gap-1">
      {positions.map((position) => {
        const on = chosen.includes(position);
        return (
          <button
            key={position}
            type="button"
            aria-pressed={on}
            disabled={!on && full}
            onClick={() => onChange(on ? chosen.filter((p) => p !== position) : [...chosen, position])}
            className={classNames(
              'rounded border px-2 py-0.5 text-xs disabled:opacity-40',
              on ? 'border-primary bg-primary text-primary-foreground' : 'border-input bg-background hover:bg-accent',
            )}
          >
            {labelOf(position)}
          </button>
        );
      })}
    </div>
  );
}
