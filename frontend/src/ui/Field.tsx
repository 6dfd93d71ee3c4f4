import type { ReactNode } from 'react';

import { classNames } from './classNames';
import { ErrorLine } from './ErrorLine';
import { FieldDescriptionContext, fieldDescriptionId } from './fieldDescription';
import { Label } from './Label';

export interface FieldProps {
  /** Ties the label to the control; the error line's id is this id followed by "-error", the hint's by "-hint". */
  id: string;
  label: ReactNode;
  error?: ReactNode;
  hint?: ReactNode;
  className?: string;
  children: ReactNode;
}

/**
 * A label, its control, and one line under it: the error if any, else the hint. The shared
 * controls inside (`Input`, `NativeSelect`, `AmountInput`) are described by that line.
 */
export function Field({ id, label, error, hint, className, children }: FieldProps) {
  const describedBy = fieldDescriptionId(id, error, hint);
  return (
    <div className={classNames('flex flex-col gap-1.5', className)}>
      <Label htmlFor={id}>{label}</Label>
      <FieldDescriptionContext.Provider value={describedBy}>{children}</FieldDescriptionContext.Provider>
      {error ? (
        <ErrorLine id={describedBy}>{error}</ErrorLine>
      ) : hint ? (
        <p id={describedBy} className="text-sm text-muted-foreground">
          {hint}
        </p>
      ) : null}
    </div>
  );
}
