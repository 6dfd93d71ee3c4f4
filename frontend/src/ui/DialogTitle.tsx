import * as DialogPrimitive from '@radix-ui/react-dialog';
import { type ComponentPropsWithoutRef, type ComponentRef, type Ref } from 'react';

import { classNames } from './classNames';

export type DialogTitleProps = ComponentPropsWithoutRef<typeof DialogPrimitive.Title>;

/** Names the dialog for assistive technology. */
export function DialogTitle({ ref, className, ...rest }: DialogTitleProps & { ref?: Ref<ComponentRef<typeof DialogPrimitive.Title>> }) {
  return <DialogPrimitive.Title ref={ref} className={classNames('text-xl font-semibold', className)} {...rest} />;
}
