// The other units a stock item is bought and sold in, and the unit a counter line starts in.

import type { PurchaseUnit, Unit } from '../../bridge/bindings.gen';
import { amountOfQty } from '../../ui/quantity';

/** A pack of a dozen when no shop-wide conversion says otherwise. */
export const DEFAULT_PACK_MILLI = 12000;

/** The first lookup unit that is neither the base unit nor already used. */
export function firstFreeUnit(units: readonly Unit[], baseUnitId: number, rows: readonly PurchaseUnit[]): Unit | undefined {
  return units.find((u) => u.id !== baseUnitId && !rows.some((r) => r.unitId === u.id));
}

/** After a row changes: the counter unit stays only while a sellable row still has it. */
export function saleUnitAfterChange(saleUnitId: number | null, rows: readonly PurchaseUnit[]): number | null {
  if (saleUnitId === null) return null;
  return rows.some((r) => r.sellable && r.unitId === saleUnitId) ? saleUnitId : null;
}

/** After a row goes: the counter unit stays while any remaining row has it. */
export function saleUnitAfterRemoval(saleUnitId: number | null, rows: readonly PurchaseUnit[]): number | null {
  if (saleUnitId === null) return null;
  return rows.some((r) => r.unitId === saleUnitId) ? saleUnitId : null;
}

/** What one of the bigger unit costs at the base price: base × factor / 1000, rounded. */
export function packPricePaisa(basePricePaisa: number, factorMilli: number): number {
  return amountOfQty(factorMilli, basePricePaisa);
}
