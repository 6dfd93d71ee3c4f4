import { useCallback } from 'react';
import { useTranslation } from 'react-i18next';

import { useStatus } from './StatusContext';

/** The shop's word for a thing ("products" may read "Parts"): the industry's own, else the default. */
export function useTerm(): (word: string) => string {
  const { t } = useTranslation();
  const industry = useStatus()?.industry;
  return useCallback(
    (word: string) => (industry ? t([`terms.${industry}.${word}`, `terms.default.${word}`]) : t(`terms.default.${word}`)),
    [t, industry],
  );
}
