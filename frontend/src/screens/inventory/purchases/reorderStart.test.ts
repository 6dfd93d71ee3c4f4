// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';

import { installBridge } from '../../../testing/fakeBridge';
import { productDetail } from './purchaseTestKit';
import { isReorderHandOver, orderStartOf } from './reorderStart';

afterEach(() => {
  delete window.__TDM_IPC__;
});

const reorderRow = (variantId: number, productId: number, name: string) => ({
  variantId,
  productId,
  name,
  code: '',
  unitCode: 'pc',
  stockMilli: 0,
  reorderPointMilli: 5000,
  suggestedMilli: 10_000,
  costPaisa: 100,
  supplierId: 2,
  supplier: 'Karachi Traders',
});

describe('the reorder hand-over', () => {
  it('is read only from a state carrying reorder lines', () => {
    expect([null, undefined, {}, { reorderLines: 'x' }, { reorderLines: [], supplierId: 2 }].map(isReorderHandOver)).toEqual([
      false,
      false,
      false,
      false,
      true,
    ]);
  });

  it('opens an order with the handed-over quantities, leaving out items no longer to reorder', async () => {
    installBridge({
      reorder_list: () => [reorderRow(11, 1, 'Engine oil 4L'), reorderRow(12, 2, 'Brake pads')],
      product_lookups: () => ({ categories: [], brands: [], units: [], suppliers: [] }),
      get_product: (args) => productDetail({ name: args.id === 1 ? 'Engine oil 4L' : 'Brake pads' }),
      product_units: () => [],
    });
    const start = await orderStartOf({
      supplierId: 2,
      reorderLines: [
        { variantId: 12, qtyMilli: 6000 },
        { variantId: 99, qtyMilli: 1000 },
        { variantId: 11, qtyMilli: 2500 },
      ],
    });
    expect(start.supplierId).toBe(2);
    expect(start.lines.map((l) => [l.variantId, l.name, l.qty])).toEqual([
      [12, 'Brake pads', '6'],
      [11, 'Engine oil 4L', '2.5'],
    ]);
  });
});
