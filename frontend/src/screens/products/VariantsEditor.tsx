import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { ProductOption, VariantData } from '../../bridge/bindings.gen';
import { formatQty } from '../../i18n/format';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { Input } from '../../ui/Input';
import { makeVariants, optionLinesOf, optionsOf, variantLabel, type OptionLine } from './variants';

export interface VariantsEditorProps {
  options: readonly ProductOption[];
  variants: readonly VariantData[];
  /** The product's sale price, which new variants start at. */
  price: number;
  onChange: (options: ProductOption[], variants: VariantData[]) => void;
}

const cell = 'px-2 py-1';

/**
 * Up to two option lines (sizes, colours) turned into one variant per combination, each with its
 * own code, barcode, price and stock. The lines change the record only through "Make the variants".
 */
export function VariantsEditor({ options, variants, price, onChange }: VariantsEditorProps) {
  const { t } = useTranslation();
  const [lines, setLines] = useState<OptionLine[]>(() => optionLinesOf(options, [t('products.size'), t('products.colour')]));

  const setLine = (i: number, patch: Partial<OptionLine>) => setLines((now) => now.map((l, j) => (j === i ? { ...l, ...patch } : l)));
  const make = () => {
    const made = optionsOf(lines);
    onChange(made, makeVariants(made, variants, price));
  };
  const setVariant = (i: number, patch: Partial<VariantData>) =>
    onChange(
      [...options],
      variants.map((v, j) => (j === i ? { ...v, ...patch } : v)),
    );

  return (
    <div data-testid="variants-editor" className="grid gap-3 md:col-span-2">
      <p className="text-sm text-muted-foreground">{t('products.variantsHint')}</p>
      {lines.map((line, i) => (
        <div key={i} className="flex gap-2">
          <Input
            aria-label={t('products.optionName', { n: i + 1 })}
            className="w-40"
            dir="auto"
            value={line.name}
            onChange={(e) => setLine(i, { name: e.target.value })}
          />
          <Input
            aria-label={t('products.optionValues', { n: i + 1 })}
            placeholder={i === 0 ? 'S, M, L, XL' : t('products.colourExample')}
            dir="auto"
            value={line.values}
            onChange={(e) => setLine(i, { values: e.target.value })}
          />
        </div>
      ))}
      <Button variant="outline" className="justify-self-start" onClick={make}>
        {t('products.makeVariants')}
      </Button>
      {variants.length > 0 && (
        <table className="w-full text-sm">
          <thead>
            <tr className="border-b text-muted-foreground">
              <th className={`${cell} text-start font-medium`}>{t('products.variant')}</th>
              <th className={`${cell} text-start font-medium`}>{t('products.sku')}</th>
              <th className={`${cell} text-start font-medium`}>{t('products.barcode')}</th>
              <th className={`${cell} text-end font-medium`}>{t('products.salePrice')}</th>
              <th className={`${cell} text-end font-medium`}>{t('products.stock')}</th>
              <th className={`${cell} text-center font-medium`}>{t('products.active')}</th>
            </tr>
          </thead>
          <tbody>
            {variants.map((v, i) => {
              const label = variantLabel(v);
              return (
                <tr key={`${v.option1}\u0000${v.option2}`} className="border-b">
                  <td dir="auto" className={`${cell} whitespace-nowrap`}>
                    {label}
                  </td>
                  <td className={cell}>
                    <Input
                      aria-label={t('products.skuFor', { variant: label })}
                      value={v.sku}
                      onChange={(e) => setVariant(i, { sku: e.target.value })}
                    />
                  </td>
                  <td className={cell}>
                    <Input
                      aria-label={t('products.barcodeFor', { variant: label })}
                      className="font-mono"
                      value={v.barcode}
                      onChange={(e) => setVariant(i, { barcode: e.target.value })}
                    />
                  </td>
                  <td className={cell}>
                    <AmountInput
                      aria-label={t('products.priceFor', { variant: label })}
                      className="w-28"
                      value={v.retailPricePaisa}
                      onChange={(paisa) => paisa !== null && setVariant(i, { retailPricePaisa: paisa })}
                    />
                  </td>
                  <td className={`${cell} text-end tabular`}>{formatQty(v.stockMilli ?? 0)}</td>
                  <td className={`${cell} text-center`}>
                    <input
                      type="checkbox"
                      className="h-4 w-4"
                      aria-label={`${t('products.active')} ${label}`}
                      checked={v.isActive}
                      onChange={(e) => setVariant(i, { isActive: e.target.checked })}
                    />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      )}
    </div>
  );
}
