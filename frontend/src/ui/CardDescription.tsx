import type { HTMLAttributes } from 'react';

import { classNames } from './classNames';

export type CardDescriptionProps = HTMLAttributes<HTMLParagraphElement>;

export function CardDescription({ className, ...rest }: CardDescriptionProps) {
  return <p className={classNames('text-base text-muted-foreground', className)} {...rest} />;
}
