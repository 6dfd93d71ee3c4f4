import { cva, type VariantProps } from 'class-variance-authority';
import type { ComponentPropsWithRef } from 'react';

import { classNames } from './classNames';

export const alertVariants = cva('rounded-md border px-4 py-3 text-base', {
  variants: {
    variant: {
      default: 'border-border bg-muted text-foreground',
      destructive: 'border-destructive/50 bg-destructive/10 text-destructive',
    },
  },
  defaultVariants: { variant: 'default' },
});

export type AlertProps = ComponentPropsWithRef<'div'> & VariantProps<typeof alertVariants>;

/** A notice that screen readers announce when it appears. */
export function Alert({ variant, className, ...rest }: AlertProps) {
  return <div role="alert" className={classNames(alertVariants({ variant }), className)} {...rest} />;
}
