import { Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { PackageSupply, ProductRow } from '../../bridge/bindings.gen';
import { formatQty } from '../../i18n/format';
import { Button } from '../../ui/Button';
import { ItemSearch } from '../../ui/ItemSearch';
import { MilliInput } from '../../ui/MilliInput';
import { parsePositiveQty } from '../../ui/quantity';
import { FormSection } from './FormSection';
import type { SectionProps } from './sectionProps';

/** The stock a wash package uses each time it is sold. */
export function PackageSuppliesSection({ data, onChange }: SectionProps) {
  const { t } = useTranslation();
  const supplies = data.packageSupplies ?? [];

  const set = (next: PackageSupply[]) => onChange({ packageSupplies: next });
  const add = (row: ProductRow, qtyMilli: number) => {
    if (row.kind !== 'stock' || supplies.some((s) => s.variantId === row.variantId)) return;
    set([...supplies, { variantId: row.variantId, qtyMilli, name: row.name }]);
  };

  return (
    <FormSection legend={t('products.packageSupplies')} columns={1} testId="package-supplies">
      <p className="text-sm text-muted-foreground">{t('products.packageSuppliesHint')}</p>
      {supplies.map((s, i) => {
        const name = s.name ?? '';
        return (
          <div key={s.variantId} className="flex items-center gap-2">
            <span dir="auto" className="flex-1">
              {name}
            </span>
            <MilliInput
              aria-label={t('products.supplyQty', { name })}
              className="w-24 text-end tabular"
              value={s.qtyMilli}
              show={formatQty}
              read={parsePositiveQty}
              onChange={(qtyMilli) => set(supplies.map((x, j) => (j === i ? { ...x, qtyMilli } : x)))}
            />
            <Button variant="ghost" size="icon" aria-label={t('common.delete')} onClick={() => set(supplies.filter((_, j) => j !== i))}>
              <Trash2 className="h-4 w-4" aria-hidden="true" />
            </Button>
          </div>
        );
      })}
      <ItemSearch placeholder={t('products.addSupply')} onAdd={add} />
    </FormSection>
  );
}
