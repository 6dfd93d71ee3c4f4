import { Check } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { classNames } from '../../ui/classNames';
import { setupSteps, type SetupStep } from './setupForm';

export interface StepPillsProps {
  current: SetupStep;
  /** The furthest step reached: every step before it has passed its check. */
  reached: SetupStep;
}

/**
 * Where the owner is in the wizard: passed steps ticked (also after going back), the current one
 * marked. Not clickable. The tick and the number take the same room, so the row keeps its width
 * from step to step.
 */
export function StepPills({ current, reached }: StepPillsProps) {
  const { t } = useTranslation();
  const at = setupSteps.indexOf(current);
  const furthest = setupSteps.indexOf(reached);
  return (
    <ol aria-label={t('setup.stepOf', { step: at + 1, total: setupSteps.length })} className="flex flex-wrap gap-1.5">
      {setupSteps.map((step, index) => {
        const passed = index !== at && index < furthest;
        return (
          <li
            key={step}
            aria-current={index === at ? 'step' : undefined}
            className={classNames(
              'flex items-center gap-1 whitespace-nowrap rounded-full border px-2.5 py-1 text-sm font-medium',
              index === at && 'border-primary bg-primary text-primary-foreground',
              passed && 'border-transparent bg-accent text-accent-foreground',
              index !== at && !passed && 'bg-background text-muted-foreground',
            )}
          >
            <span className="flex w-4 shrink-0 justify-center">{passed ? <Check className="h-4 w-4" aria-hidden="true" /> : index + 1}</span>
            {t(`setup.steps.${step}`)}
          </li>
        );
      })}
    </ol>
  );
}
