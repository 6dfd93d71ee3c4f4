import type { HTMLAttributes } from 'react';

import { classNames } from './classNames';

export type CardFooterProps = HTMLAttributes<HTMLDivElement>;

export function CardFooter({ className, ...rest }: CardFooterProps) {
  return <div className={classNames('flex items-center gap-2 p-6 pt-0', className)} {...rest} />;
}
