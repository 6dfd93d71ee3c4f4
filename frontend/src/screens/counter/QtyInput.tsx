import { useState } from 'react';

import { formatQty, parseQty } from '../../i18n/format';
import { classNames } from '../../ui/classNames';
import { isAllowedQty } from '../../ui/quantity';

export interface QtyInputProps {
  /** Milli-units. */
  value: number;
  label: string;
  fractional: boolean;
  onChange: (milli: number) => void;
}

/**
 * A line's quantity typed in place. The text is kept as typed; only a quantity the unit allows
 * reaches the line, anything else marks the box and leaves the line as it was.
 */
export function QtyInput({ value, label, fractional, onChange }: QtyInputProps) {
  const [text, setText] = useState(() => formatQty(value));
  const [shownValue, setShownValue] = useState(value);
  if (value !== shownValue) {
    setShownValue(value);
    if (parseQty(text) !== value) setText(formatQty(value));
  }
  const valid = isAllowedQty(parseQty(text), fractional);

  return (
    <input
      type="text"
      inputMode="decimal"
      aria-label={label}
      aria-invalid={!valid}
      value={text}
      onChange={(e) => {
        setText(e.target.value);
        const milli = parseQty(e.target.value);
        if (milli !== null && isAllowedQty(milli, fractional)) onChange(milli);
      }}
      className={classNames(
        'h-9 w-20 rounded-md border bg-background px-2 text-end tabular focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring',
        valid ? 'border-input' : 'border-destructive',
      )}
    />
  );
}
