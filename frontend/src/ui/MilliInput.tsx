import { useState, type InputHTMLAttributes } from 'react';

import { Input } from './Input';

export interface MilliInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange'> {
  /** Milli-units. */
  value: number;
  /** The text a value starts with. */
  show: (milli: number) => string;
  /** The typed text as milli-units, or null when it is not to be taken. */
  read: (text: string) => number | null;
  onChange: (milli: number) => void;
}

/**
 * A quantity box that keeps the user's own text and passes on only what reads as a valid value,
 * so a half-typed or wrong text leaves the last valid quantity in the form.
 */
export function MilliInput({ value, show, read, onChange, ...rest }: MilliInputProps) {
  const [text, setText] = useState(() => show(value));
  const [shownValue, setShownValue] = useState(value);

  // A value set from outside (a saved card, a removed line above) replaces the text.
  if (value !== shownValue) {
    setShownValue(value);
    if (read(text) !== value) setText(show(value));
  }

  const onType = (typed: string) => {
    setText(typed);
    const milli = read(typed);
    if (milli !== null) {
      setShownValue(milli);
      onChange(milli);
    }
  };

  return <Input inputMode="decimal" value={text} onChange={(e) => onType(e.target.value)} {...rest} />;
}
