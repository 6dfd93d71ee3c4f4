import { useState, type InputHTMLAttributes, type Ref } from 'react';

import { moneyInputText, parseMoney } from '../i18n/format';
import { classNames } from './classNames';
import { Input } from './Input';

export interface AmountInputProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'value' | 'onChange'> {
  /** Paisa, or null for an empty optional amount. */
  value: number | null;
  onChange: (paisa: number | null) => void;
  /** An empty box is a valid "no amount" (null). */
  optional?: boolean;
  onValid?: (valid: boolean) => void;
}

function readsAs(text: string, value: number | null): boolean {
  return text.trim() === '' ? value === null : parseMoney(text) === value;
}

/**
 * A money box that keeps the user's own text and reports paisa. It only ever reports a valid,
 * non-negative amount; an unreadable or negative text is marked invalid and leaves the caller's
 * last amount in place.
 */
export function AmountInput({
  ref,
  value,
  onChange,
  optional = false,
  onValid,
  className,
  ...rest
}: AmountInputProps & { ref?: Ref<HTMLInputElement> }) {
  const [text, setText] = useState(() => moneyInputText(value));
  const [invalid, setInvalid] = useState(false);
  const [shownValue, setShownValue] = useState(value);

  // A value set from outside replaces the text, unless the text already says the same amount.
  if (!Object.is(value, shownValue)) {
    setShownValue(value);
    if (!readsAs(text, value)) {
      setText(moneyInputText(value));
      setInvalid(false);
    }
  }

  const onType = (typed: string) => {
    setText(typed);
    let amount: number | null | undefined;
    if (typed.trim() === '') amount = optional ? null : undefined;
    else amount = parseMoney(typed) ?? undefined;
    const valid = amount === null || (amount !== undefined && amount >= 0);
    setInvalid(!valid);
    onValid?.(valid);
    if (valid) onChange(amount as number | null);
  };

  return (
    <Input
      ref={ref}
      inputMode="decimal"
      value={text}
      aria-invalid={invalid ? 'true' : undefined}
      onChange={(e) => onType(e.target.value)}
      className={classNames('text-end tabular', className)}
      {...rest}
    />
  );
}
