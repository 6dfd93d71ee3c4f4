import type { StoredItem } from '../bridge/bindings.gen';
import { amountOfQty } from '../ui/quantity';

/**
 * What a line would cost at its unit price without any discount, less what it costs: the
 * discount a printed sheet shows for the line. A buy-back line (negative quantity) keeps its sign.
 */
export function lineDiscountOf(item: Pick<StoredItem, 'saleQtyMilli' | 'unitPricePaisa' | 'lineTotalPaisa'>): number {
  return amountOfQty(item.saleQtyMilli, item.unitPricePaisa) - item.lineTotalPaisa;
}
