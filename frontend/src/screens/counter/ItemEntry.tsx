import { forwardRef } from 'react';
import { useTranslation } from 'react-i18next';

import type { PosLayout, ProductRow } from '../../bridge/bindings.gen';
import { ItemSearch } from '../../ui/ItemSearch';

export interface ItemEntryProps {
  layout: PosLayout;
  onAdd: (row: ProductRow, qtyMilli: number) => void;
  autoFocus: boolean;
  buyback: boolean;
  onBuyback: (on: boolean) => void;
}

/** How items get onto the bill: the item box (scans, searches, "3*code") and the buy-back switch. */
export const ItemEntry = forwardRef<HTMLInputElement, ItemEntryProps>(function ItemEntry(
  { layout, onAdd, autoFocus, buyback, onBuyback },
  ref,
) {
  const { t } = useTranslation();
  return (
    <section aria-label={t('pos.items')} className="grid gap-2">
      <ItemSearch
        ref={ref}
        onAdd={onAdd}
        autoFocus={autoFocus}
        placeholder={t(layout === 'service' ? 'pos.searchPlaceholder' : 'pos.scanPlaceholder')}
      />
      <label className="flex items-center gap-2 text-sm">
        <input type="checkbox" className="h-4 w-4" checked={buyback} onChange={(e) => onBuyback(e.target.checked)} />
        {t('pos.buyback')}
      </label>
    </section>
  );
});
ItemEntry.displayName = 'ItemEntry';
