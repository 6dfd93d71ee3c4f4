import { useTranslation } from 'react-i18next';

import { digitsOrNull } from '../../lib/decimalText';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { FormSection } from './FormSection';
import { membershipFor, type MembershipKind } from './productForm';
import type { SectionProps } from './sectionProps';

const numberText = (n: number | null | undefined) => (n === null || n === undefined ? '' : String(n));

/** A membership sells a number of washes, or unlimited washes for a period. */
export function MembershipSection({ data, onChange }: SectionProps) {
  const { t } = useTranslation();
  const plan = data.membership ?? null;
  return (
    <FormSection legend={t('products.membershipPlan')}>
      <Field id="membership-kind" label={t('products.membershipKind')}>
        <NativeSelect
          id="membership-kind"
          value={plan?.kind ?? ''}
          onChange={(e) => onChange({ membership: membershipFor(e.target.value as MembershipKind | '', plan) })}
        >
          <option value="">—</option>
          <option value="count">{t('products.membershipCount')}</option>
          <option value="period">{t('products.membershipPeriod')}</option>
        </NativeSelect>
      </Field>
      {plan?.kind === 'count' && (
        <Field id="membership-washes" label={t('products.membershipWashes')}>
          <Input
            id="membership-washes"
            inputMode="numeric"
            value={numberText(plan.washes)}
            onChange={(e) => onChange({ membership: { ...plan, washes: digitsOrNull(e.target.value) } })}
          />
        </Field>
      )}
      {plan && (
        <Field id="membership-days" label={t(plan.kind === 'count' ? 'products.membershipValidDays' : 'products.membershipDays')}>
          <Input
            id="membership-days"
            inputMode="numeric"
            value={numberText(plan.days)}
            onChange={(e) => onChange({ membership: { ...plan, days: digitsOrNull(e.target.value) } })}
          />
        </Field>
      )}
    </FormSection>
  );
}
