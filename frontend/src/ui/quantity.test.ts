import { describe, expect, it } from 'vitest';

import type { DraftLine, UnitChoice } from '../bridge/bindings.gen';
import { applyRegional, regionalDefaults } from '../i18n/regional';
import {
  amountOfQty,
  conversionText,
  findUnitChoice,
  formatQtyNumber,
  formatQtyWithUnit,
  isAllowedQty,
  parsePositiveQty,
  withSaleUnit,
} from './quantity';

describe('quantity text', () => {
  it.each([
    [1500, '1.5'],
    [1000, '1'],
    [1234567, '1,234.567'],
    [-2000, '-2'],
    [1, '0.001'],
  ])('formatQtyNumber(%i) is %j', (milli, text) => {
    expect(formatQtyNumber(milli)).toBe(text);
  });

  it('follows the regional number format', () => {
    applyRegional({ ...regionalDefaults, numberFormat: 'dot_comma' });
    try {
      expect(formatQtyNumber(1234500)).toBe('1.234,5');
    } finally {
      applyRegional(regionalDefaults);
    }
  });

  it('adds the unit code only when there is one', () => {
    expect(formatQtyWithUnit(2500, 'kg')).toBe('2.5 kg');
    expect(formatQtyWithUnit(2500, null)).toBe('2.5');
    expect(conversionText('kg', 1_000_000, 'g')).toBe('1 kg = 1,000 g');
  });
});

describe('quantity checks', () => {
  it.each([
    [1500, false, false],
    [1500, true, true],
    [-2000, false, true],
    [0, true, false],
    [null, true, false],
    [3000, false, true],
  ])('isAllowedQty(%j, fractional %j) is %j', (milli, fractional, allowed) => {
    expect(isAllowedQty(milli, fractional)).toBe(allowed);
  });

  it.each([
    ['2.5', 2500],
    ['0', null],
    ['-1', null],
    ['abc', null],
    ['', null],
  ])('parsePositiveQty(%j) is %j', (text, milli) => {
    expect(parsePositiveQty(text)).toBe(milli);
  });
});

describe('sale units', () => {
  const choice = (unitId: number, source: string, pricePaisa: number): UnitChoice => ({
    unitId,
    code: `u${unitId}`,
    name: `unit ${unitId}`,
    isFractional: false,
    factorMilli: 1000,
    source,
    sellable: true,
    pricePaisa,
  });
  const choices = [choice(1, 'base', 10000), choice(7, 'product', 110000), choice(9, 'shop', 60000)];
  const line: DraftLine = {
    kind: 'product',
    variantId: 11,
    freeServiceId: null,
    qtyMilli: 2000,
    saleUnitId: 7,
    unitPricePaisa: 110000,
    discountedPricePaisa: null,
    lineDiscountPaisa: 0,
    vehicleType: null,
  };

  it('finds the base unit for a line without a sale unit, else the named unit', () => {
    expect(findUnitChoice(choices, null)?.unitId).toBe(1);
    expect(findUnitChoice(choices, 9)?.unitId).toBe(9);
    expect(findUnitChoice(choices, 42)).toBeUndefined();
  });

  it('moves a line to a unit at that unit price, the base unit as no unit', () => {
    expect(withSaleUnit(line, choices[2])).toEqual({ ...line, saleUnitId: 9, unitPricePaisa: 60000 });
    expect(withSaleUnit(line, choices[0])).toEqual({ ...line, saleUnitId: null, unitPricePaisa: 10000 });
    expect(line.saleUnitId).toBe(7);
  });
});

describe('amountOfQty', () => {
  it.each([
    [3000, 12345, 37035],
    [1500, 333, 500], // 499.5 rounds away from zero
    [1500, 331, 497], // 496.5
    [-1500, 333, -500],
    [1, 499, 0],
    [1, 500, 1],
    [0, 99999, 0],
  ])('%i milli at %i paisa is %i paisa', (qty, price, paisa) => {
    expect(amountOfQty(qty, price)).toBe(paisa);
  });

  it('stays exact where a floating-point product would not', () => {
    // The product is far above 2^53: Math.round(qty * price / 1000) gives ...666 here.
    expect(amountOfQty(6_891_724_807_518, 544_728)).toBe(3_754_115_470_949_665);
    expect(amountOfQty(9_007_199_254_741, 1001)).toBe(9_016_206_453_996);
  });
});
