import { useState, type InputHTMLAttributes } from 'react';

import { formatQty } from '../../i18n/format';
import { Input } from '../../ui/Input';
import { parsePositiveQty } from '../../ui/quantity';

export interface FactorInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange'> {
  /** Milli-units of the base unit in one of the bigger unit. */
  value: number;
  onChange: (factorMilli: number) => void;
}

/**
 * How many base units a pack holds. Only a quantity above zero is passed on; anything else marks
 * the box and leaves the last good factor in place. A factor set from outside replaces the text.
 */
export function FactorInput({ value, onChange, className, ...rest }: FactorInputProps) {
  const [text, setText] = useState(() => formatQty(value));
  const [shownValue, setShownValue] = useState(value);
  const [invalid, setInvalid] = useState(false);

  if (value !== shownValue) {
    setShownValue(value);
    if (parsePositiveQty(text) !== value) {
      setText(formatQty(value));
      setInvalid(false);
    }
  }

  const onType = (typed: string) => {
    setText(typed);
    const milli = parsePositiveQty(typed);
    setInvalid(milli === null);
    if (milli !== null) {
      setShownValue(milli);
      onChange(milli);
    }
  };

  return (
    <Input
      inputMode="decimal"
      value={text}
      aria-invalid={invalid ? 'true' : undefined}
      className={className}
      onChange={(e) => onType(e.target.value)}
      {...rest}
    />
  );
}
