import { useTranslation } from 'react-i18next';

import { classNames } from '../../../ui/classNames';
import { statusTone } from './purchaseState';

const tones = {
  success: 'bg-success/15 text-success',
  neutral: 'bg-muted text-muted-foreground',
  warning: 'bg-warning/15 text-warning',
};

export function StatusBadge({ status }: { status: string }) {
  const { t } = useTranslation();
  return (
    <span className={classNames('inline-block rounded-full px-2 py-0.5 text-sm font-medium', tones[statusTone(status)])}>
      {t(`purchases.statuses.${status}`)}
    </span>
  );
}
