import { Plus } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { PurchaseUnit, Unit } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { useModule } from '../../app/StatusContext';
import { Button } from '../../ui/Button';
import { Field } from '../../ui/Field';
import { NativeSelect } from '../../ui/NativeSelect';
import { FormSection } from './FormSection';
import { LooseItemEditor } from './LooseItemEditor';
import { PurchaseUnitRow } from './PurchaseUnitRow';
import { DEFAULT_PACK_MILLI, firstFreeUnit, saleUnitAfterChange, saleUnitAfterRemoval } from './purchaseUnits';
import type { SectionProps } from './sectionProps';

export interface UnitsAndPacksProps extends SectionProps {
  /** The active lookup units in id order. */
  units: readonly Unit[];
}

/** The other units a stock item is bought and sold in, the unit a counter line starts in, and the pack it is opened from. */
export function UnitsAndPacks({ data, onChange, units }: UnitsAndPacksProps) {
  const { t } = useTranslation();
  const looseUnits = useModule('loose_units');
  const baseUnitId = data.unitId;
  const rows = data.purchaseUnits ?? [];

  if (baseUnitId === null) {
    return (
      <FormSection legend={t('products.unitsTitle')} columns={1}>
        <p className="text-sm text-muted-foreground">{t('products.purchaseUnitsNeedUnit')}</p>
      </FormSection>
    );
  }

  const baseName = units.find((u) => u.id === baseUnitId)?.name ?? '';
  const otherUnits = units.filter((u) => u.id !== baseUnitId);
  const nameOf = (unitId: number) => units.find((u) => u.id === unitId)?.name ?? '';
  const sellable = rows.filter((r) => r.sellable);

  const changeRow = (i: number, fields: Partial<PurchaseUnit>) =>
    onChange((d) => {
      const next = (d.purchaseUnits ?? []).map((r, j) => (j === i ? { ...r, ...fields } : r));
      return { purchaseUnits: next, saleUnitId: saleUnitAfterChange(d.saleUnitId ?? null, next) };
    });
  const removeRow = (i: number) =>
    onChange((d) => {
      const next = (d.purchaseUnits ?? []).filter((_, j) => j !== i);
      return { purchaseUnits: next, saleUnitId: saleUnitAfterRemoval(d.saleUnitId ?? null, next) };
    });
  const addRow = async () => {
    const unit = firstFreeUnit(units, baseUnitId, rows);
    if (!unit) return;
    const factorMilli = await api.convertUnits(unit.id, baseUnitId).then(
      (answer) => answer ?? DEFAULT_PACK_MILLI,
      () => DEFAULT_PACK_MILLI,
    );
    onChange((d) => ({ purchaseUnits: [...(d.purchaseUnits ?? []), { unitId: unit.id, factorMilli, sellable: false, salePricePaisa: null }] }));
  };

  return (
    <FormSection legend={t('products.unitsTitle')} columns={1} testId="units-and-packs">
      {rows.map((row, i) => (
        <PurchaseUnitRow
          key={i}
          row={row}
          n={i + 1}
          units={otherUnits}
          baseUnitId={baseUnitId}
          baseName={baseName}
          basePricePaisa={data.retailPricePaisa}
          onChange={(fields) => changeRow(i, fields)}
          onRemove={() => removeRow(i)}
        />
      ))}
      {sellable.length > 0 && (
        <Field id="product-sale-unit" label={t('products.saleUnit')} hint={t('products.saleUnitHint')} className="max-w-sm">
          <NativeSelect
            id="product-sale-unit"
            value={data.saleUnitId ?? ''}
            onChange={(e) => onChange({ saleUnitId: e.target.value === '' ? null : Number(e.target.value) })}
          >
            <option value="">{baseName}</option>
            {sellable.map((r) => (
              <option key={r.unitId} value={r.unitId}>
                {nameOf(r.unitId)}
              </option>
            ))}
          </NativeSelect>
        </Field>
      )}
      <Button variant="outline" size="sm" className="justify-self-start" onClick={() => void addRow()}>
        <Plus className="h-4 w-4" aria-hidden="true" />
        {t('products.addPurchaseUnit')}
      </Button>
      {looseUnits && <LooseItemEditor data={data} onChange={onChange} />}
    </FormSection>
  );
}
