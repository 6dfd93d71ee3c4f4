import * as DialogPrimitive from '@radix-ui/react-dialog';
import { type ComponentPropsWithoutRef, type ComponentRef, type Ref } from 'react';

import { classNames } from './classNames';

export type DialogDescriptionProps = ComponentPropsWithoutRef<typeof DialogPrimitive.Description>;

/** Describes the dialog for assistive technology. */
export function DialogDescription({
  ref,
  className,
  ...rest
}: DialogDescriptionProps & { ref?: Ref<ComponentRef<typeof DialogPrimitive.Description>> }) {
  return <DialogPrimitive.Description ref={ref} className={classNames('text-base text-muted-foreground', className)} {...rest} />;
}
