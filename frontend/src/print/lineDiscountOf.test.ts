import { describe, expect, it } from 'vitest';

import { lineDiscountOf } from './lineDiscountOf';

describe('lineDiscountOf', () => {
  it.each([
    ['2 at 1,000 for 1,900', 2000, 100000, 190000, 10000],
    ['no discount', 4000, 250000, 1000000, 0],
    ['half a paisa rounds up', 1500, 333, 450, 50],
    ['buy-back keeps its sign', -2000, 50000, -90000, -10000],
    ['buy-back half a paisa', -1500, 333, -500, 0],
    ['price above the unit price', 1000, 10000, 12000, -2000],
    ['large quantity stays exact', 9_000_000_000, 999_999, 8_999_991_000_000, 0],
  ])('%s', (_, saleQtyMilli, unitPricePaisa, lineTotalPaisa, expected) => {
    expect(lineDiscountOf({ saleQtyMilli, unitPricePaisa, lineTotalPaisa })).toBe(expected);
  });
});
