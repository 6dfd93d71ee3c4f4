import { useTranslation } from 'react-i18next';

import { AmountInput } from '../../ui/AmountInput';
import { Field } from '../../ui/Field';
import { FormSection } from './FormSection';
import { vehicleTypes, withPackagePrice } from './productForm';
import type { ReportValid, SectionProps } from './sectionProps';

/** A wash package's price for each vehicle type it is sold for; an empty box is not offered. */
export function PackagePricesSection({ data, onChange, onValid }: SectionProps & { onValid: ReportValid }) {
  const { t } = useTranslation();
  return (
    <FormSection legend={t('products.packagePrices')}>
      {vehicleTypes.map((type) => {
        const id = `package-price-${type}`;
        const price = data.packagePrices.find((p) => p.vehicleType === type)?.pricePaisa ?? null;
        return (
          <Field key={type} id={id} label={t(`vehicleTypes.${type}`)}>
            <AmountInput
              id={id}
              optional
              value={price}
              onValid={(v) => onValid(id, v)}
              onChange={(paisa) => onChange({ packagePrices: withPackagePrice(data.packagePrices, type, paisa) })}
            />
          </Field>
        );
      })}
    </FormSection>
  );
}
