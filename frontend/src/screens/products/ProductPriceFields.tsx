import { useTranslation } from 'react-i18next';

import type { ProductLookups } from '../../bridge/bindings.gen';
import { scaledText } from '../../lib/decimalText';
import { AmountInput } from '../../ui/AmountInput';
import { Field } from '../../ui/Field';
import { MilliInput } from '../../ui/MilliInput';
import { NativeSelect } from '../../ui/NativeSelect';
import { FormSection } from './FormSection';
import { reorderMilliOf } from './productForm';
import type { ReportValid, SectionProps } from './sectionProps';

export interface ProductPriceFieldsProps extends SectionProps {
  lookups: ProductLookups | undefined;
  onValid: ReportValid;
}

/** Sale and discounted price; for stock items also the cost, the reorder point and the usual supplier. */
export function ProductPriceFields({ data, onChange, lookups, onValid }: ProductPriceFieldsProps) {
  const { t } = useTranslation();
  const stock = data.kind === 'stock';
  return (
    <FormSection legend={t('products.price')}>
      <Field id="product-retail" label={t('products.retailPrice')}>
        <AmountInput
          id="product-retail"
          value={data.retailPricePaisa}
          onValid={(v) => onValid('retail', v)}
          onChange={(paisa) => onChange({ retailPricePaisa: paisa ?? 0 })}
        />
      </Field>
      <Field id="product-discounted" label={t('products.discountedPrice')}>
        <AmountInput
          id="product-discounted"
          optional
          value={data.discountedPricePaisa}
          onValid={(v) => onValid('discounted', v)}
          onChange={(paisa) => onChange({ discountedPricePaisa: paisa })}
        />
      </Field>
      {stock && (
        <Field id="product-cost" label={t('products.cost')}>
          <AmountInput
            id="product-cost"
            value={data.costPaisa}
            onValid={(v) => onValid('cost', v)}
            onChange={(paisa) => onChange({ costPaisa: paisa ?? 0 })}
          />
        </Field>
      )}
      {stock && (
        <Field id="product-reorder" label={t('products.reorderPoint')}>
          <MilliInput
            id="product-reorder"
            className="text-end tabular"
            value={data.reorderPointMilli}
            show={(milli) => scaledText(milli, 3)}
            read={reorderMilliOf}
            onChange={(milli) => onChange({ reorderPointMilli: milli })}
          />
        </Field>
      )}
      {stock && (
        <Field id="product-supplier" label={t('products.supplier')}>
          <NativeSelect
            id="product-supplier"
            value={data.preferredSupplierId ?? ''}
            onChange={(e) => onChange({ preferredSupplierId: e.target.value === '' ? null : Number(e.target.value) })}
          >
            <option value="">{t('common.none')}</option>
            {(lookups?.suppliers ?? []).map((s) => (
              <option key={s.id} value={s.id}>
                {s.name}
              </option>
            ))}
          </NativeSelect>
        </Field>
      )}
    </FormSection>
  );
}
