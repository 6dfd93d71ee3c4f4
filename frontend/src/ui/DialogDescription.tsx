import * as DialogPrimitive from '@radix-ui/react-dialog';
import { forwardRef, type ComponentPropsWithoutRef, type ElementRef } from 'react';

import { classNames } from './classNames';

export type DialogDescriptionProps = ComponentPropsWithoutRef<typeof DialogPrimitive.Description>;

/** Describes the dialog for assistive technology. */
export const DialogDescription = forwardRef<ElementRef<typeof DialogPrimitive.Description>, DialogDescriptionProps>(function DialogDescription(
  { className, ...rest },
  ref,
) {
  return <DialogPrimitive.Description ref={ref} className={classNames('text-base text-muted-foreground', className)} {...rest} />;
});
DialogDescription.displayName = 'DialogDescription';
