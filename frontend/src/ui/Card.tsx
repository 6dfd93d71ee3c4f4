import type { HTMLAttributes } from 'react';

import { classNames } from './classNames';

export type CardProps = HTMLAttributes<HTMLDivElement>;

export function Card({ className, ...rest }: CardProps) {
  return <div className={classNames('rounded-lg border bg-card text-card-foreground shadow-sm', className)} {...rest} />;
}
