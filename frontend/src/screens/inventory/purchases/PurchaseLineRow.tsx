import { Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { formatMoney, parseQty } from '../../../i18n/format';
import { AmountInput } from '../../../ui/AmountInput';
import { Button } from '../../../ui/Button';
import { DateField } from '../../../ui/DateField';
import { Input } from '../../../ui/Input';
import { NativeSelect } from '../../../ui/NativeSelect';
import { formatQtyNumber, isAllowedQty } from '../../../ui/quantity';
import { chosenUnit, lineAmount, splitSerials, withUnit, type PurchaseLine, type PurchaseLineUnit } from './purchaseLine';

export interface PurchaseLineRowProps {
  line: PurchaseLine;
  index: number;
  batchesOn: boolean;
  /** Serial numbers are scanned only when the goods go into stock now. */
  serialsOn: boolean;
  onChange: (line: PurchaseLine) => void;
  onRemove: () => void;
}

export function PurchaseLineRow({ line, index, batchesOn, serialsOn, onChange, onRemove }: PurchaseLineRowProps) {
  const { t } = useTranslation();
  const set = (patch: Partial<PurchaseLine>) => onChange({ ...line, ...patch });
  const unit = chosenUnit(line);
  const qtyValid = isAllowedQty(parseQty(line.qty), unit.isFractional);
  const unitText = (u: PurchaseLineUnit) =>
    u.unitId === null
      ? u.code || t('purchases.each')
      : t('purchases.unitOf', { unit: u.code, qty: formatQtyNumber(u.factorMilli), base: line.baseUnit ?? '' });
  const n = index + 1;

  return (
    <tr className="border-b align-top">
      <td className="p-2">
        <div className="font-medium">{line.name}</div>
        {batchesOn && line.hasBatches && (
          <div className="mt-1 flex gap-2">
            <Input
              aria-label={t('purchases.batchNo')}
              placeholder={t('purchases.batchNo')}
              value={line.batchNo}
              onChange={(e) => set({ batchNo: e.target.value })}
              className="w-32"
            />
            <DateField aria-label={t('purchases.expiry')} value={line.expiryDate} onChange={(iso) => set({ expiryDate: iso })} className="w-44" />
          </div>
        )}
        {serialsOn && line.isSerialized && (
          <div className="mt-1">
            <textarea
              rows={2}
              aria-label={t('purchases.serialsFor', { name: line.name })}
              placeholder={t('purchases.serialsHint')}
              value={line.serials}
              onChange={(e) => set({ serials: e.target.value })}
              className="w-full rounded-md border border-input bg-background px-2 py-1 font-mono text-sm"
            />
            <div className="text-sm text-muted-foreground">{t('purchases.serialsCount', { n: splitSerials(line.serials).length })}</div>
          </div>
        )}
      </td>
      <td className="p-2">
        <Input
          aria-label={`${t('pos.columns.qty')} ${n}`}
          inputMode="decimal"
          value={line.qty}
          aria-invalid={qtyValid ? undefined : 'true'}
          onChange={(e) => set({ qty: e.target.value })}
          className="w-24 text-end tabular"
        />
      </td>
      <td className="p-2">
        {line.units.length > 1 ? (
          <NativeSelect
            aria-label={`${t('purchases.unit')} ${n}`}
            value={line.unitId ?? ''}
            onChange={(e) => onChange(withUnit(line, e.target.value === '' ? null : Number(e.target.value)))}
            className="w-44"
          >
            {line.units.map((u) => (
              <option key={u.unitId ?? ''} value={u.unitId ?? ''}>
                {unitText(u)}
              </option>
            ))}
          </NativeSelect>
        ) : (
          <span className="leading-10">{unit.code || line.baseUnit || t('purchases.each')}</span>
        )}
      </td>
      <td className="p-2">
        <AmountInput
          aria-label={`${t('purchases.price')} ${n}`}
          optional
          value={line.pricePaisa}
          onChange={(paisa) => set({ pricePaisa: paisa ?? 0 })}
          className="w-32"
        />
      </td>
      <td className="p-2 text-end leading-10 tabular" data-testid="line-amount">
        {formatMoney(lineAmount(line))}
      </td>
      <td className="p-2">
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" className="h-4 w-4" checked={line.updatePrices} onChange={(e) => set({ updatePrices: e.target.checked })} />
          {t('purchases.updatePrices')}
        </label>
        {line.updatePrices && (
          <div className="mt-1 flex gap-2">
            <AmountInput
              aria-label={t('products.retailPrice')}
              placeholder={t('products.retailPrice')}
              optional
              value={line.retailPaisa}
              onChange={(p) => set({ retailPaisa: p })}
              className="w-28"
            />
            <AmountInput
              aria-label={t('products.discountedPrice')}
              placeholder={t('products.discountedPrice')}
              optional
              value={line.discountedPaisa}
              onChange={(p) => set({ discountedPaisa: p })}
              className="w-28"
            />
          </div>
        )}
      </td>
      <td className="p-2">
        <Button variant="ghost" size="icon" aria-label={t('pos.remove', { n })} onClick={onRemove}>
          <Trash2 className="h-4 w-4" aria-hidden="true" />
        </Button>
      </td>
    </tr>
  );
}
