import { useTranslation } from 'react-i18next';

import type { ProductRow } from '../bridge/bindings.gen';
import { formatMoney, formatQty } from '../i18n/format';
import { classNames } from './classNames';

export interface ItemSuggestionProps {
  row: ProductRow;
  highlighted: boolean;
  /** The press adds the row; the box keeps the focus. */
  onPick: () => void;
}

/** One suggestion under the item box: what the item is, where it is, how many are left and its price. */
export function ItemSuggestion({ row, highlighted, onPick }: ItemSuggestionProps) {
  const { t } = useTranslation();
  const price = row.discountedPricePaisa ?? row.retailPricePaisa;
  return (
    <li
      role="option"
      aria-selected={highlighted}
      onMouseDown={(e) => {
        e.preventDefault();
        onPick();
      }}
      className={classNames('flex cursor-pointer items-center gap-3 px-3 py-2', highlighted && 'bg-accent')}
    >
      <div className="min-w-0 flex-1">
        <div dir="auto" className="truncate font-medium">
          {row.name}
          {row.variantLabel && <span className="text-muted-foreground"> ({row.variantLabel})</span>}
        </div>
        <div className="flex flex-wrap gap-x-3 text-sm text-muted-foreground">
          {row.code && <span className="font-mono">{row.code}</span>}
          {row.barcode && <span className="font-mono">{row.barcode}</span>}
          {row.brandName && <span dir="auto">{row.brandName}</span>}
          {row.partNumber && <span className="font-mono">{row.partNumber}</span>}
          {row.tyreSize && <span>{row.tyreSize}</span>}
          {row.rackLocation && <span dir="auto">{t('pos.rack', { rack: row.rackLocation })}</span>}
        </div>
      </div>
      {row.kind === 'stock' && (
        <span className={classNames('tabular text-sm', row.stockMilli <= 0 && 'text-destructive')}>
          {formatQty(row.stockMilli)} {row.unitCode ?? ''}
        </span>
      )}
      <span className="tabular w-24 text-end">{formatMoney(price)}</span>
    </li>
  );
}
