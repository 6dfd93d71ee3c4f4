import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import type { ProductRow } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { formatMoney } from '../../i18n/format';
import { Button } from '../../ui/Button';

export interface QuickSaleButtonsProps {
  onAdd: (row: ProductRow) => void;
}

/** One button per item the shop sells without a barcode: a press adds one of it. */
export function QuickSaleButtons({ onAdd }: QuickSaleButtonsProps) {
  const { t } = useTranslation();
  const items = useQuery(queries.quickSale());
  const rows = items.data ?? [];
  if (rows.length === 0) return null;

  return (
    <div role="group" aria-label={t('pos.quickSale')} data-testid="quick-sale" className="flex flex-wrap gap-2">
      {rows.map((row) => (
        <Button key={row.variantId} variant="outline" className="h-auto min-w-28 flex-col gap-0 py-1" onClick={() => onAdd(row)}>
          <span className="max-w-40 truncate" dir="auto">
            {row.name}
            {row.variantLabel && ` (${row.variantLabel})`}
          </span>
          <span className="text-xs tabular text-muted-foreground">{formatMoney(row.discountedPricePaisa ?? row.retailPricePaisa)}</span>
        </Button>
      ))}
    </div>
  );
}
