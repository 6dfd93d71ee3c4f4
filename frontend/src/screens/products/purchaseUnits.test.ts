import { describe, expect, it } from 'vitest';

import type { PurchaseUnit } from '../../bridge/bindings.gen';
import { firstFreeUnit, packPricePaisa, saleUnitAfterChange, saleUnitAfterRemoval } from './purchaseUnits';

const unit = (id: number, code: string) => ({ id, code, name: code, isFractional: false });
const row = (unitId: number, sellable: boolean): PurchaseUnit => ({ unitId, factorMilli: 12000, sellable, salePricePaisa: null });

describe('purchase units', () => {
  it('takes the first unit in id order that is neither the base nor already used', () => {
    const units = [unit(1, 'pc'), unit(2, 'ctn'), unit(3, 'dz')];
    expect(firstFreeUnit(units, 1, [])?.id).toBe(2);
    expect(firstFreeUnit(units, 2, [row(1, false)])?.id).toBe(3);
    expect(firstFreeUnit(units, 1, [row(2, false), row(3, true)])).toBeUndefined();
  });

  // legend: counter unit, rows after, counter unit after a change, after a removal
  it.each<[number | null, PurchaseUnit[], number | null, number | null]>([
    [2, [row(2, true)], 2, 2],
    [2, [row(2, false)], null, 2],
    [2, [row(3, true)], null, null],
    [null, [row(2, true)], null, null],
  ])('counter unit %j with rows %j: %j after a change, %j after a removal', (sale, rows, afterChange, afterRemoval) => {
    expect(saleUnitAfterChange(sale, rows)).toBe(afterChange);
    expect(saleUnitAfterRemoval(sale, rows)).toBe(afterRemoval);
  });

  it.each([
    [45000, 24000, 1080000],
    [333, 1500, 500],
    [90_071_992_547_409, 2000, 180_143_985_094_818],
  ])('a pack at base price %d and factor %d costs %d', (base, factor, price) => {
    expect(packPricePaisa(base, factor)).toBe(price);
  });
});
