import * as DialogPrimitive from '@radix-ui/react-dialog';
import { forwardRef, type ComponentPropsWithoutRef, type ElementRef } from 'react';

import { classNames } from './classNames';

export type DialogTitleProps = ComponentPropsWithoutRef<typeof DialogPrimitive.Title>;

/** Names the dialog for assistive technology. */
export const DialogTitle = forwardRef<ElementRef<typeof DialogPrimitive.Title>, DialogTitleProps>(function DialogTitle({ className, ...rest }, ref) {
  return <DialogPrimitive.Title ref={ref} className={classNames('text-xl font-semibold', className)} {...rest} />;
});
DialogTitle.displayName = 'DialogTitle';
