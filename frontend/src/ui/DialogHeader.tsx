import type { HTMLAttributes } from 'react';

import { classNames } from './classNames';

export type DialogHeaderProps = HTMLAttributes<HTMLDivElement>;

export function DialogHeader({ className, ...rest }: DialogHeaderProps) {
  return <div className={classNames('flex flex-col gap-1.5 text-start', className)} {...rest} />;
}
