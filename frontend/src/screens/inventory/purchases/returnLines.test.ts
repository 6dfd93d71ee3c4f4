import { describe, expect, it } from 'vitest';

import { returnCredit, returnInputOf, type ReturnLineDraft } from './returnLines';

const line = (over: Partial<ReturnLineDraft>): ReturnLineDraft => ({
  variantId: 11,
  name: 'Tyre',
  qty: '1',
  cost: 0,
  serials: '',
  isSerialized: false,
  ...over,
});

describe('return to supplier', () => {
  it('credits the lines at their cost, unreadable quantities as nothing', () => {
    expect(returnCredit([line({ qty: '2', cost: 15_000 }), line({ qty: '1', cost: 9_999 }), line({ qty: 'two', cost: 100 })])).toBe(39_999);
    expect(returnCredit([line({ qty: '0.5', cost: 3 })])).toBe(2);
  });

  it('sends the default warehouse, the earliest batch and split serial numbers', () => {
    const input = returnInputOf(2, 'damaged', [line({ qty: '2', cost: 15_000, serials: 'S1,\n S2 ' })]);
    expect(input).toEqual({
      supplierId: 2,
      warehouseId: null,
      reason: 'damaged',
      lines: [{ variantId: 11, batchId: null, qtyMilli: 2000, unitCostPaisa: 15_000, serials: ['S1', 'S2'] }],
    });
  });
});
