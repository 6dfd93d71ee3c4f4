import type { ReactNode } from 'react';

import { classNames } from './classNames';
import { Label } from './Label';

export interface FieldProps {
  /** Ties the label to the control; the error line's id is this id followed by "-error". */
  id: string;
  label: ReactNode;
  error?: ReactNode;
  hint?: ReactNode;
  className?: string;
  children: ReactNode;
}

/** A label, its control, and one line under it: the error if any, else the hint. */
export function Field({ id, label, error, hint, className, children }: FieldProps) {
  return (
    <div className={classNames('flex flex-col gap-1.5', className)}>
      <Label htmlFor={id}>{label}</Label>
      {children}
      {error ? (
        <p id={`${id}-error`} className="text-sm text-destructive">
          {error}
        </p>
      ) : hint ? (
        <p className="text-sm text-muted-foreground">{hint}</p>
      ) : null}
    </div>
  );
}
