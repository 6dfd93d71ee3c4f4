import { useTranslation } from 'react-i18next';

import { Input } from '../../ui/Input';
import type { FitsText } from './productFilter';

export interface FitsFilterProps {
  value: FitsText;
  onChange: (value: FitsText) => void;
}

/** Make, model and year of the vehicle the parts must fit. */
export function FitsFilter({ value, onChange }: FitsFilterProps) {
  const { t } = useTranslation();
  const box = (field: keyof FitsText, label: string, className: string, numeric = false) => (
    <Input
      aria-label={label}
      placeholder={label}
      inputMode={numeric ? 'numeric' : undefined}
      className={className}
      value={value[field]}
      onChange={(e) => onChange({ ...value, [field]: e.target.value })}
    />
  );
  return (
    <fieldset className="flex items-center gap-1">
      <legend className="sr-only">{t('products.fits')}</legend>
      <span aria-hidden="true" className="text-sm font-medium">
        {t('products.fits')}
      </span>
      {box('make', t('products.make'), 'w-24')}
      {box('model', t('products.model'), 'w-24')}
      {box('year', t('products.year'), 'w-20', true)}
    </fieldset>
  );
}
