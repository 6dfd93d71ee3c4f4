import { type InputHTMLAttributes, type Ref } from 'react';

import { classNames } from './classNames';
import { useFieldDescription } from './fieldDescription';

export type InputProps = InputHTMLAttributes<HTMLInputElement>;

/** A text box; `aria-invalid="true"` gives it the destructive border. Inside a `Field`, its line describes it. */
export function Input({ ref, type = 'text', className, ...rest }: InputProps & { ref?: Ref<HTMLInputElement> }) {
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
}
