import { Heart } from 'lucide-react';
import type { MouseEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { isInsideApp } from '../app/isInsideApp';
import { classNames } from './classNames';

/** The maker's site; the shell's URL opener accepts this address and the pages under it only. */
export const makerUrl = 'https://tandoma.pk';

export interface CreditLineProps {
  className?: string;
}

/** The credit line naming the maker, whose name opens the maker's site in the system browser. */
export function CreditLine({ className }: CreditLineProps) {
  const { t } = useTranslation();

  const open = (e: MouseEvent<HTMLAnchorElement>) => {
    e.preventDefault();
    if (isInsideApp()) {
      // The opener lives in its own small script file, loaded on first use.
      import('../bridge/openUrl').then(({ openUrl }) => openUrl(makerUrl)).catch(() => undefined);
    } else {
      window.open(makerUrl, '_blank', 'noopener');
    }
  };

  return (
    <p className={classNames('text-center text-xs text-muted-foreground', className)}>
      {t('app.credit')} <Heart className="inline h-3 w-3 fill-destructive text-destructive" aria-hidden="true" />{' '}
      <a href={makerUrl} onClick={open} className="underline-offset-4 hover:underline">
        {t('app.maker')}
      </a>
    </p>
  );
}
