import { useTranslation } from 'react-i18next';

import type { StoredItem } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';
import { Input } from '../../ui/Input';
import { formatQtyWithUnit } from '../../ui/quantity';
import { isValidEntry, leftMilli } from './returnForm';

export interface ReturnItemRowProps {
  item: StoredItem;
  qty: string;
  restock: boolean;
  first: boolean;
  onQty: (text: string) => void;
  onRestock: (restock: boolean) => void;
}

/** One returnable item: what was sold, what is left, how many come back and whether they go on the shelf. */
export function ReturnItemRow({ item, qty, restock, first, onQty, onRestock }: ReturnItemRowProps) {
  const { t } = useTranslation();
  const otherUnit = item.saleUnitCode !== item.unitCode;
  return (
    <tr className="border-b align-top">
      <td className="py-2 pe-3">
        <div dir="auto">{item.description}</div>
        <div className="text-sm text-muted-foreground tabular">{formatMoney(item.lineTotalPaisa)}</div>
      </td>
      <td className="py-2 pe-3 tabular">
        {formatQtyWithUnit(item.saleQtyMilli, item.saleUnitCode)}
        {otherUnit && <div className="text-sm text-muted-foreground">= {formatQtyWithUnit(item.qtyMilli, item.unitCode)}</div>}
      </td>
      <td className="py-2 pe-3 tabular">{formatQtyWithUnit(leftMilli(item), item.unitCode)}</td>
      <td className="py-2 pe-3">
        <Input
          autoFocus={first}
          inputMode="decimal"
          className="w-28 text-end tabular"
          aria-label={t('returns.qtyFor', { item: item.description })}
          aria-invalid={isValidEntry(item, qty) ? undefined : 'true'}
          placeholder={item.unitCode ?? ''}
          value={qty}
          onChange={(e) => onQty(e.target.value)}
        />
      </td>
      <td className="py-2 text-center">
        {item.kind === 'product' && (
          <input
            type="checkbox"
            className="h-5 w-5"
            aria-label={t('returns.restockFor', { item: item.description })}
            checked={restock}
            onChange={(e) => onRestock(e.target.checked)}
          />
        )}
      </td>
    </tr>
  );
}
