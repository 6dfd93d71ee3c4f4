import type { HTMLAttributes } from 'react';

import { classNames } from './classNames';

export type CardHeaderProps = HTMLAttributes<HTMLDivElement>;

export function CardHeader({ className, ...rest }: CardHeaderProps) {
  return <div className={classNames('flex flex-col gap-1.5 p-6', className)} {...rest} />;
}
