import { Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { PurchaseUnit, Unit } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { moneyInputText } from '../../i18n/format';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { NativeSelect } from '../../ui/NativeSelect';
import { FactorInput } from './FactorInput';
import { packPricePaisa } from './purchaseUnits';

export interface PurchaseUnitRowProps {
  row: PurchaseUnit;
  /** Its place in the list, from 1. */
  n: number;
  /** The lookup units other than the base unit. */
  units: readonly Unit[];
  baseUnitId: number;
  baseName: string;
  basePricePaisa: number;
  onChange: (fields: Partial<PurchaseUnit>) => void;
  onRemove: () => void;
}

/** "One carton = 24 pieces", whether the counter sells by the carton, and at what price. */
export function PurchaseUnitRow({ row, n, units, baseUnitId, baseName, basePricePaisa, onChange, onRemove }: PurchaseUnitRowProps) {
  const { t } = useTranslation();
  const unitName = units.find((u) => u.id === row.unitId)?.name ?? '';
  const sellable = row.sellable === true;

  const chooseUnit = (unitId: number) => {
    onChange({ unitId });
    // A shop-wide conversion knows the size; without one the typed factor stays.
    api.convertUnits(unitId, baseUnitId).then(
      (factorMilli) => factorMilli !== null && onChange({ factorMilli }),
      () => undefined,
    );
  };

  return (
    <div data-testid={`pack-${n}`} className="flex flex-wrap items-center gap-2">
      <span>{t('products.oneOf')}</span>
      <NativeSelect aria-label={t('products.purchaseUnit')} className="w-36" value={row.unitId} onChange={(e) => chooseUnit(Number(e.target.value))}>
        {units.map((u) => (
          <option key={u.id} value={u.id}>
            {u.name}
          </option>
        ))}
      </NativeSelect>
      <span>=</span>
      <FactorInput
        aria-label={t('products.purchaseFactor')}
        className="w-24 text-end tabular"
        value={row.factorMilli}
        onChange={(factorMilli) => onChange({ factorMilli })}
      />
      <span>{baseName}</span>
      <label className="flex items-center gap-2 text-sm">
        <input
          type="checkbox"
          className="h-4 w-4"
          aria-label={t('products.sellUnit', { unit: unitName })}
          checked={sellable}
          onChange={(e) => onChange(e.target.checked ? { sellable: true } : { sellable: false, salePricePaisa: null })}
        />
        <span aria-hidden="true">{t('products.sellable')}</span>
      </label>
      {sellable && (
        <AmountInput
          aria-label={t('products.unitPrice', { unit: unitName })}
          className="w-28"
          optional
          placeholder={moneyInputText(packPricePaisa(basePricePaisa, row.factorMilli))}
          value={row.salePricePaisa ?? null}
          onChange={(salePricePaisa) => onChange({ salePricePaisa })}
        />
      )}
      <Button variant="ghost" size="icon" aria-label={t('common.delete')} onClick={onRemove}>
        <Trash2 className="h-4 w-4" aria-hidden="true" />
      </Button>
    </div>
  );
}
