import type { InputHTMLAttributes, ReactNode } from 'react';

import { classNames } from './classNames';

export interface CheckRowProps extends Omit<InputHTMLAttributes<HTMLInputElement>, 'onChange' | 'checked' | 'type'> {
  id: string;
  label: ReactNode;
  hint?: ReactNode;
  checked: boolean;
  onChange: (checked: boolean) => void;
}

/** A switch with its label (and an optional hint) beside it; clicking the text toggles it. */
export function CheckRow({ id, label, hint, checked, onChange, className, ...rest }: CheckRowProps) {
  return (
    <label htmlFor={id} className={classNames('flex items-start gap-3', className)}>
      <input
        id={id}
        type="checkbox"
        role="switch"
        aria-checked={checked}
        className="mt-1 h-5 w-5"
        checked={checked}
        onChange={(e) => onChange(e.target.checked)}
        {...rest}
      />
      <span>
        {label}
        {hint && <span className="block text-sm text-muted-foreground">{hint}</span>}
      </span>
    </label>
  );
}
