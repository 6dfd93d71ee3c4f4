import { useState, type Ref } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../app/StatusContext';
import type { DraftLine, FreeService, PosLayout, ProductRow, Vehicle } from '../../bridge/bindings.gen';
import { Button } from '../../ui/Button';
import { ItemSearch } from '../../ui/ItemSearch';
import { NativeSelect } from '../../ui/NativeSelect';
import { labourLine } from './cart';
import { QuickSaleButtons } from './QuickSaleButtons';

export interface ItemEntryProps {
  layout: PosLayout;
  onAdd: (row: ProductRow, qtyMilli: number) => void;
  /** Appends a line that has no product behind it (labour, a free service). */
  onAppend: (line: DraftLine) => void;
  buyback: boolean;
  onBuyback: (on: boolean) => void;
  /** The vehicle on the bill: its make and model narrow the search to parts that fit. */
  vehicle: Vehicle | undefined;
  /** Who a new labour line is put on: the first service man of the bill. */
  labourStaffId: number | null;
  freeServices: readonly FreeService[];
}

function freeServiceLine(id: number): DraftLine {
  return {
    kind: 'free_service',
    variantId: null,
    freeServiceId: id,
    qtyMilli: 1000,
    unitPricePaisa: 0,
    discountedPricePaisa: null,
    lineDiscountPaisa: 0,
    vehicleType: null,
  };
}

/**
 * How items get onto the bill: the item box (scans, searches, "3*code"), the buy-back switch,
 * labour and free services in a workshop, and the quick-sale buttons of a shop.
 */
export function ItemEntry({
  ref,
  layout,
  onAdd,
  onAppend,
  buyback,
  onBuyback,
  vehicle,
  labourStaffId,
  freeServices,
}: ItemEntryProps & { ref?: Ref<HTMLInputElement> }) {
  const { t } = useTranslation();
  const partNumbers = useModule('part_numbers');
  const services = useModule('services');
  const quickSale = useModule('quick_sale');
  const [onlyFitting, setOnlyFitting] = useState(false);
  const service = layout === 'service';
  const canFit = partNumbers && vehicle !== undefined && vehicle.data.make !== '';
  const fits = canFit && onlyFitting ? { make: vehicle.data.make, model: vehicle.data.model, year: vehicle.data.modelYear } : null;
  const activeFree = freeServices.filter((f) => f.isActive);

  return (
    <section aria-label={t('pos.items')} className="grid gap-2">
      <ItemSearch ref={ref} onAdd={onAdd} fits={fits} placeholder={t(service ? 'pos.searchPlaceholder' : 'pos.scanPlaceholder')} />
      <div className="flex flex-wrap items-center gap-4">
        <label className="flex items-center gap-2 text-sm">
          <input type="checkbox" className="h-4 w-4" checked={buyback} onChange={(e) => onBuyback(e.target.checked)} />
          {t('pos.buyback')}
        </label>
        {canFit && (
          <label className="flex items-center gap-2 text-sm">
            <input type="checkbox" className="h-4 w-4" checked={onlyFitting} onChange={(e) => setOnlyFitting(e.target.checked)} />
            {t('pos.fitsVehicle', { vehicle: [vehicle.data.make, vehicle.data.model].filter((p) => p !== '').join(' ') })}
          </label>
        )}
        {service && services && (
          <Button size="sm" variant="outline" data-testid="add-labour" onClick={() => onAppend(labourLine(labourStaffId))}>
            {t('pos.addLabour')}
          </Button>
        )}
        {service && activeFree.length > 0 && (
          <NativeSelect
            aria-label={t('pos.freeService')}
            className="h-9 w-48 text-sm"
            value=""
            onChange={(e) => {
              if (e.target.value !== '') onAppend(freeServiceLine(Number(e.target.value)));
            }}
          >
            <option value="">{t('pos.freeService')}</option>
            {activeFree.map((f) => (
              <option key={f.id} value={f.id}>
                {f.name}
              </option>
            ))}
          </NativeSelect>
        )}
      </div>
      {quickSale && !service && <QuickSaleButtons onAdd={(row) => onAdd(row, 1000)} />}
    </section>
  );
}
