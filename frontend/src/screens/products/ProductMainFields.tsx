import { useTranslation } from 'react-i18next';

import type { ProductKind, ProductLookups } from '../../bridge/bindings.gen';
import { productFieldVisible } from '../../app/fieldVisibility';
import { useStatus } from '../../app/StatusContext';
import { useTerm } from '../../app/useTerm';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { categoryOptionText } from './categoryTree';
import { categoryChoices, kindsOffered, withKind } from './productForm';
import type { SectionProps } from './sectionProps';

export interface ProductMainFieldsProps extends SectionProps {
  lookups: ProductLookups | undefined;
  /** Said under the name once Save was pressed without one. */
  nameError?: string;
  /** The code or barcode the last save was refused for: another product has it. */
  taken?: 'code' | 'barcode' | null;
}

const idOrNull = (text: string) => (text === '' ? null : Number(text));

/** Type, names, codes, category, brand and unit. */
export function ProductMainFields({ data, onChange, lookups, nameError, taken = null }: ProductMainFieldsProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const status = useStatus();
  const kinds = kindsOffered(status?.modules ?? []);
  const stock = data.kind === 'stock';

  const changeKind = (kind: ProductKind) => {
    const next = withKind(data, kind);
    onChange({ kind: next.kind, packagePrices: next.packagePrices });
  };

  return (
    <div className="grid gap-3 md:grid-cols-2">
      {kinds.length > 1 && (
        <Field id="product-kind" label={t('products.kind')}>
          <NativeSelect id="product-kind" value={data.kind} onChange={(e) => changeKind(e.target.value as ProductKind)}>
            {kinds.map((k) => (
              <option key={k} value={k}>
                {t(`products.kinds.${k}`)}
              </option>
            ))}
          </NativeSelect>
        </Field>
      )}
      <Field id="product-name" label={t('products.name')} error={nameError} className={kinds.length > 1 ? undefined : 'md:col-span-2'}>
        <Input
          id="product-name"
          dir="auto"
          autoFocus
          autoComplete="off"
          aria-invalid={nameError ? 'true' : undefined}
          value={data.name}
          onChange={(e) => onChange({ name: e.target.value })}
        />
      </Field>
      {status !== null && productFieldVisible(status, 'name_2') && (
        <Field id="product-name2" label={t('products.name2')}>
          <Input id="product-name2" dir="auto" autoComplete="off" value={data.name2} onChange={(e) => onChange({ name2: e.target.value })} />
        </Field>
      )}
      <Field id="product-code" label={term('code')}>
        <Input
          id="product-code"
          autoComplete="off"
          aria-invalid={taken === 'code' || undefined}
          value={data.code}
          onChange={(e) => onChange({ code: e.target.value })}
        />
      </Field>
      {stock && (
        <Field id="product-barcode" label={t('products.barcode')}>
          <Input
            id="product-barcode"
            autoComplete="off"
            aria-invalid={taken === 'barcode' || undefined}
            value={data.barcode}
            onChange={(e) => onChange({ barcode: e.target.value })}
          />
        </Field>
      )}
      <Field id="product-category" label={t('products.category')}>
        <NativeSelect id="product-category" value={data.categoryId ?? ''} onChange={(e) => onChange({ categoryId: idOrNull(e.target.value) })}>
          <option value="">{t('products.noCategory')}</option>
          {categoryChoices(lookups?.categories ?? [], data.categoryId).map((c) => (
            <option key={c.id} value={c.id}>
              {categoryOptionText(c)}
            </option>
          ))}
        </NativeSelect>
      </Field>
      {stock && (
        <Field id="product-brand" label={t('products.brand')}>
          <NativeSelect id="product-brand" value={data.brandId ?? ''} onChange={(e) => onChange({ brandId: idOrNull(e.target.value) })}>
            <option value="">{t('common.none')}</option>
            {(lookups?.brands ?? []).map((b) => (
              <option key={b.id} value={b.id}>
                {b.name}
              </option>
            ))}
          </NativeSelect>
        </Field>
      )}
      {stock && (
        <Field id="product-unit" label={t('products.unit')}>
          <NativeSelect
            id="product-unit"
            value={data.unitId ?? ''}
            onChange={(e) => onChange({ unitId: idOrNull(e.target.value), saleUnitId: null })}
          >
            <option value="">{t('common.none')}</option>
            {(lookups?.units ?? []).map((u) => (
              <option key={u.id} value={u.id}>
                {u.name}
              </option>
            ))}
          </NativeSelect>
        </Field>
      )}
    </div>
  );
}
