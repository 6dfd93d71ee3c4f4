import * as LabelPrimitive from '@radix-ui/react-label';
import { type ComponentPropsWithoutRef, type ComponentRef, type Ref } from 'react';

import { classNames } from './classNames';

export type LabelProps = ComponentPropsWithoutRef<typeof LabelPrimitive.Root>;

/** A form label; a double click on its text does not select it. */
export function Label({ ref, className, ...rest }: LabelProps & { ref?: Ref<ComponentRef<typeof LabelPrimitive.Root>> }) {
  return <LabelPrimitive.Root ref={ref} className={classNames('text-sm font-medium leading-none', className)} {...rest} />;
}
