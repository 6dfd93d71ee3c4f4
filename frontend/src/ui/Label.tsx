import * as LabelPrimitive from '@radix-ui/react-label';
import { forwardRef, type ComponentPropsWithoutRef, type ElementRef } from 'react';

import { classNames } from './classNames';

export type LabelProps = ComponentPropsWithoutRef<typeof LabelPrimitive.Root>;

/** A form label; a double click on its text does not select it. */
export const Label = forwardRef<ElementRef<typeof LabelPrimitive.Root>, LabelProps>(function Label({ className, ...rest }, ref) {
  return <LabelPrimitive.Root ref={ref} className={classNames('text-sm font-medium leading-none', className)} {...rest} />;
});
Label.displayName = 'Label';
