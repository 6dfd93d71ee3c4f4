import { useTranslation } from 'react-i18next';

import { digitsOnly, digitsOrNull } from '../../lib/decimalText';
import { CheckRow } from '../../ui/CheckRow';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { CommissionFields } from './CommissionFields';
import { FormSection } from './FormSection';
import type { ReportValid, SectionProps } from './sectionProps';
import { useIndustryFields } from './useIndustryFields';

const numberText = (n: number | null) => (n === null ? '' : String(n));

/** The fields the shop's trade uses: oil grade, rack, reminders, commission, serials, warranty, batches. */
export function IndustryFields({ data, onChange, onValid }: SectionProps & { onValid: ReportValid }) {
  const { t } = useTranslation();
  const { shown, industry } = useIndustryFields();
  return (
    <FormSection legend={t(`industries.${industry}.name`)}>
      {shown.oilGrade && (
        <Field id="product-oil-grade" label={t('products.oilGrade')}>
          <Input id="product-oil-grade" className="uppercase" value={data.oilGrade} onChange={(e) => onChange({ oilGrade: e.target.value })} />
        </Field>
      )}
      {shown.rackLocation && (
        <Field id="product-rack" label={t('products.rackLocation')}>
          <Input id="product-rack" dir="auto" value={data.rackLocation} onChange={(e) => onChange({ rackLocation: e.target.value })} />
        </Field>
      )}
      {shown.reminder && (
        <>
          <Field id="product-remind-days" label={t('products.reminderDays')} hint={t('products.reminderHint')}>
            <Input
              id="product-remind-days"
              inputMode="numeric"
              value={numberText(data.reminderDays)}
              onChange={(e) => onChange({ reminderDays: digitsOrNull(e.target.value) })}
            />
          </Field>
          <Field id="product-remind-km" label={t('products.reminderKm')}>
            <Input
              id="product-remind-km"
              inputMode="numeric"
              value={numberText(data.reminderKm)}
              onChange={(e) => onChange({ reminderKm: digitsOrNull(e.target.value) })}
            />
          </Field>
        </>
      )}
      {shown.commission && (
        <CommissionFields
          idPrefix="product"
          kinds={['inherit', 'none', 'fixed', 'percent']}
          kind={data.commissionKind}
          value={data.commissionValue}
          onChange={(commissionKind, commissionValue) => onChange({ commissionKind, commissionValue })}
          onValid={(v) => onValid('commission', v)}
        />
      )}
      {shown.serials && (
        <>
          <CheckRow
            id="product-serialized"
            label={t('products.serialized')}
            checked={data.isSerialized}
            onChange={(isSerialized) => onChange({ isSerialized })}
          />
          <Field id="product-warranty" label={t('products.warranty')}>
            <Input
              id="product-warranty"
              inputMode="numeric"
              value={data.warrantyMonths === 0 ? '' : String(data.warrantyMonths)}
              onChange={(e) => onChange({ warrantyMonths: Number(digitsOnly(e.target.value) || '0') })}
            />
          </Field>
        </>
      )}
      {shown.batches && (
        <CheckRow id="product-batches" label={t('products.batches')} checked={data.hasBatches} onChange={(hasBatches) => onChange({ hasBatches })} />
      )}
    </FormSection>
  );
}
