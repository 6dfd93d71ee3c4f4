import { forwardRef, type SelectHTMLAttributes } from 'react';

import { classNames } from './classNames';

export type NativeSelectProps = SelectHTMLAttributes<HTMLSelectElement>;

/** The platform's select box, its options given as children. */
export const NativeSelect = forwardRef<HTMLSelectElement, NativeSelectProps>(function NativeSelect(
  { className, ...rest },
  ref,
) {
  return (
    <select
      ref={ref}
      className={classNames('h-10 w-full rounded-md border border-input bg-background px-3 text-base', className)}
      {...rest}
    />
  );
});
NativeSelect.displayName = 'NativeSelect';
