import type { HTMLAttributes } from 'react';

import { classNames } from './classNames';

export type CardTitleProps = HTMLAttributes<HTMLHeadingElement>;

export function CardTitle({ className, ...rest }: CardTitleProps) {
  return <h2 className={classNames('text-2xl font-semibold leading-tight', className)} {...rest} />;
}
