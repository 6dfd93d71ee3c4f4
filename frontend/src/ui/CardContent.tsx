import type { HTMLAttributes } from 'react';

import { classNames } from './classNames';

export type CardContentProps = HTMLAttributes<HTMLDivElement>;

export function CardContent({ className, ...rest }: CardContentProps) {
  return <div className={classNames('p-6 pt-0', className)} {...rest} />;
}
