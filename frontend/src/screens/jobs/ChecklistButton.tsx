import { useTranslation } from 'react-i18next';

import type { CheckItem } from '../../bridge/bindings.gen';
import { classNames } from '../../ui/classNames';

export interface ChecklistButtonProps {
  item: CheckItem;
  onNext: () => void;
}

const look: Record<string, string> = {
  ok: 'border-success/40 text-success',
  attention: 'border-destructive/50 bg-destructive/10 text-destructive',
  na: 'text-muted-foreground',
};

/** One inspection item; each click moves it on to its next state. */
export function ChecklistButton({ item, onNext }: ChecklistButtonProps) {
  const { t } = useTranslation();
  return (
    <button
      type="button"
      title={t('jobs.checkHint')}
      onClick={onNext}
      className={classNames('rounded-md border px-3 py-1.5 text-sm font-medium', look[item.state] ?? look.na)}
    >
      <span dir="auto">{item.name}</span>: {t(`jobs.checkState.${item.state}`)}
    </button>
  );
}
