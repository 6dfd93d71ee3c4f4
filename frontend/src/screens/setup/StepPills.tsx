import { Check } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { classNames } from '../../ui/classNames';
import { setupSteps, type SetupStep } from './setupForm';

export interface StepPillsProps {
  current: SetupStep;
}

/** Where the owner is in the wizard: done steps ticked, the current one marked. Not clickable. */
export function StepPills({ current }: StepPillsProps) {
  const { t } = useTranslation();
  const at = setupSteps.indexOf(current);
  return (
    <ol aria-label={t('setup.stepOf', { step: at + 1, total: setupSteps.length })} className="flex flex-wrap gap-2">
      {setupSteps.map((step, index) => (
        <li
          key={step}
          aria-current={index === at ? 'step' : undefined}
          className={classNames(
            'flex items-center gap-1.5 rounded-full border px-3 py-1 text-sm font-medium',
            index === at && 'border-primary bg-primary text-primary-foreground',
            index < at && 'border-transparent bg-accent text-accent-foreground',
            index > at && 'bg-background text-muted-foreground',
          )}
        >
          {index < at ? <Check className="h-4 w-4" aria-hidden="true" /> : <span>{index + 1}</span>}
          {t(`setup.steps.${step}`)}
        </li>
      ))}
    </ol>
  );
}
