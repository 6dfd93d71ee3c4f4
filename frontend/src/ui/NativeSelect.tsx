import { type SelectHTMLAttributes, type Ref } from 'react';

import { classNames } from './classNames';
import { useFieldDescription } from './fieldDescription';

export type NativeSelectProps = SelectHTMLAttributes<HTMLSelectElement>;

/** The platform's select box, its options given as children. Inside a `Field`, its line describes it. */
export function NativeSelect({ ref, className, ...rest }: NativeSelectProps & { ref?: Ref<HTMLSelectElement> }) {
  const describedBy = useFieldDescription();
  return (
    <select
      ref={ref}
      aria-describedby={describedBy}
      className={classNames(
        'h-10 w-full rounded-md border border-input bg-background px-3 text-base aria-[invalid=true]:border-destructive',
        className,
      )}
      {...rest}
    />
  );
}
