import { useTranslation } from 'react-i18next';

import type { TyreSpec } from '../../bridge/bindings.gen';
import { digitsOrNull } from '../../lib/decimalText';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { FormSection } from './FormSection';
import type { SectionProps } from './sectionProps';

const emptyTyre: TyreSpec = {
  width: null,
  profile: null,
  rim: null,
  loadIndex: '',
  speedRating: '',
  pattern: '',
  tyreType: '',
  dotWeek: null,
  dotYear: null,
};

type NumberField = 'width' | 'profile' | 'rim' | 'dotWeek' | 'dotYear';
type TextField = 'loadIndex' | 'speedRating' | 'pattern' | 'tyreType';

/** Width / profile R rim, and once a size is started its load index, speed rating, pattern, type and DOT date. */
export function TyreSection({ data, onChange }: SectionProps) {
  const { t } = useTranslation();
  const tyre = data.tyre;
  const set = (patch: Partial<TyreSpec>) => onChange({ tyre: { ...(tyre ?? emptyTyre), ...patch } });

  const numberBox = (field: NumberField, label: string) => (
    <Field key={field} id={`tyre-${field}`} label={label}>
      <Input id={`tyre-${field}`} inputMode="numeric" value={tyre?.[field] ?? ''} onChange={(e) => set({ [field]: digitsOrNull(e.target.value) })} />
    </Field>
  );
  const textBox = (field: TextField, label: string) => (
    <Field key={field} id={`tyre-${field}`} label={label}>
      <Input id={`tyre-${field}`} value={tyre?.[field] ?? ''} onChange={(e) => set({ [field]: e.target.value })} />
    </Field>
  );

  return (
    <FormSection legend={t('products.tyre')}>
      <div className="grid grid-cols-3 gap-3 md:col-span-2">
        {numberBox('width', t('products.width'))}
        {numberBox('profile', t('products.profile'))}
        {numberBox('rim', t('products.rim'))}
      </div>
      {tyre && (
        <>
          {textBox('loadIndex', t('products.loadIndex'))}
          {textBox('speedRating', t('products.speedRating'))}
          {textBox('pattern', t('products.pattern'))}
          {textBox('tyreType', t('products.tyreType'))}
          {numberBox('dotWeek', t('products.dotWeek'))}
          {numberBox('dotYear', t('products.dotYear'))}
        </>
      )}
    </FormSection>
  );
}
