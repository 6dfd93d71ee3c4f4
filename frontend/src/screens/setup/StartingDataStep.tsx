import { useTranslation } from 'react-i18next';

import type { IndustryCard } from '../../bridge/bindings.gen';
import type { StepProps } from './stepProps';

export interface StartingDataStepProps extends StepProps {
  card: IndustryCard;
}

/** The usual categories and services of the business type, or an empty start. */
export function StartingDataStep({ form, update, card }: StartingDataStepProps) {
  const { t } = useTranslation();
  const services = form.modules.includes('services');
  const lists: [string, readonly string[]][] = [
    ['setup.defaultsCategories', card.categoryNames],
    ['setup.defaultsServices', services ? card.serviceNames : []],
    ['setup.defaultsPackages', form.modules.includes('wash_packages') ? card.packageNames : []],
    ['setup.defaultsFree', services ? card.freeServices : []],
  ];
  return (
    <div className="flex flex-col gap-4">
      <p className="text-muted-foreground">{t('setup.dataIntro', { industry: t(`industries.${card.id}.name`) })}</p>
      <div className="flex flex-col gap-2">
        {([true, false] as const).map((withDefaults) => (
          <label key={String(withDefaults)} className="flex items-center gap-2">
            <input
              type="radio"
              name="setup-startingData"
              className="h-4 w-4"
              checked={form.startingData === withDefaults}
              onChange={() => update({ startingData: withDefaults })}
            />
            {t(withDefaults ? 'setup.useDefaults' : 'setup.startEmpty')}
          </label>
        ))}
      </div>
      {form.startingData && (
        <div className="flex flex-col gap-3 rounded-lg bg-muted p-4" data-testid="starting-data">
          {lists
            .filter(([, names]) => names.length > 0)
            .map(([label, names]) => (
              <div key={label}>
                <p className="font-semibold">
                  {t(label)} ({names.length})
                </p>
                <p className="text-sm text-muted-foreground">{names.join(' · ')}</p>
              </div>
            ))}
        </div>
      )}
    </div>
  );
}
