import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { IndustryCard } from '../../bridge/bindings.gen';
import { classNames } from '../../ui/classNames';
import { IndustryIcon } from '../../ui/IndustryIcon';
import { SearchInput } from '../../ui/SearchInput';
import { industryMatches } from './setupForm';
import type { StepProps } from './stepProps';

export interface BusinessStepProps extends StepProps {
  /** The catalogue's cards; empty until it has loaded, and for good when its load failed. */
  industries: readonly IndustryCard[];
  onChoose: (card: IndustryCard) => void;
}

const groups = ['automotive', 'retail'] as const;

/** The business type: searchable cards in two groups acting as one radio group. */
export function BusinessStep({ form, errors, industries, onChoose }: BusinessStepProps) {
  const { t } = useTranslation();
  const [search, setSearch] = useState('');
  const matching = industries.filter((card) => industryMatches(search, t(`industries.${card.id}.name`), t(`industries.${card.id}.description`)));

  return (
    <div className="flex flex-col gap-4">
      <p className="text-muted-foreground">{t('setup.businessIntro')}</p>
      <SearchInput autoFocus value={search} onChange={setSearch} placeholder={t('setup.searchIndustry')} />
      {errors.industry && (
        <p id="setup-industry-error" className="text-sm text-destructive">
          {t(errors.industry)}
        </p>
      )}
      {matching.length === 0 && <p className="text-muted-foreground">{t('setup.noIndustry')}</p>}
      <div
        role="radiogroup"
        aria-label={t('setup.steps.business')}
        aria-describedby={errors.industry ? 'setup-industry-error' : undefined}
        className="flex flex-col gap-4"
      >
        {groups.map((group) => {
          const cards = matching.filter((c) => c.group === group);
          if (cards.length === 0) return null;
          return (
            <section key={group} className="flex flex-col gap-2">
              <h3 className="font-semibold">{t(`industries.groups.${group}`)}</h3>
              <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
                {cards.map((card) => {
                  const chosen = card.id === form.industry;
                  return (
                    <button
                      key={card.id}
                      type="button"
                      role="radio"
                      aria-checked={chosen}
                      data-testid={`industry-${card.id}`}
                      onClick={() => onChoose(card)}
                      className={classNames(
                        'flex items-start gap-3 rounded-lg border p-3 text-start transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring',
                        chosen ? 'border-primary bg-accent' : 'bg-card hover:bg-muted',
                      )}
                    >
                      <span
                        className={classNames(
                          'flex h-10 w-10 shrink-0 items-center justify-center rounded-md',
                          chosen ? 'bg-primary text-primary-foreground' : 'bg-muted text-foreground',
                        )}
                      >
                        <IndustryIcon name={card.icon} className="h-5 w-5" />
                      </span>
                      <span className="flex flex-col gap-0.5">
                        <span className="font-medium">{t(`industries.${card.id}.name`)}</span>
                        <span className="text-sm text-muted-foreground">{t(`industries.${card.id}.description`)}</span>
                      </span>
                    </button>
                  );
                })}
              </div>
            </section>
          );
        })}
      </div>
    </div>
  );
}
