import { forwardRef, type InputHTMLAttributes } from 'react';

import { classNames } from './classNames';
import { useFieldDescription } from './fieldDescription';

export type InputProps = InputHTMLAttributes<HTMLInputElement>;

/** A text box; `aria-invalid="true"` gives it the destructive border. Inside a `Field`, its line describes it. */
export const Input = forwardRef<HTMLInputElement, InputProps>(function Input({ type = 'text', className, ...rest }, ref) {
  const describedBy = useFieldDescription();
  return (
    <input
      ref={ref}
      type={type}
      aria-describedby={describedBy}
      className={classNames(
        'flex h-10 w-full rounded-md border border-input bg-background px-3 py-2 text-base placeholder:text-muted-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring disabled:cursor-not-allowed disabled:opacity-50 aria-[invalid=true]:border-destructive',
        className,
      )}
      {...rest}
    />
  );
});
Input.displayName = 'Input';
