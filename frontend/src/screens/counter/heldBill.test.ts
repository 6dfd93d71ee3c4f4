import { describe, expect, it } from 'vitest';

import type { InvoiceSettings } from '../../bridge/bindings.gen';
import { productRow } from '../../testing/productRow';
import { lineFromProduct, newCart } from './cart';
import { heldPayload, readHeldBill } from './heldBill';

const settings = { shippingEnabled: true, shippingDefaultPaisa: 25000 } as InvoiceSettings;

describe('held bills', () => {
  it('come back as they were held, in the current layout', () => {
    const cart = { ...newCart('service'), customerId: 3, couponCode: 'EID', lines: [lineFromProduct(productRow(), 2000, false, null)] };
    const split = [{ paymentTypeId: 2, amountPaisa: 5000, reference: '1234' }];
    expect(readHeldBill(heldPayload(cart, split, null), 'retail', settings)).toEqual({
      cart: { ...cart, layout: 'retail' },
      split,
      tendered: null,
    });
    expect(readHeldBill(heldPayload(cart, null, 900000), 'service')).toMatchObject({ split: null, tendered: 900000 });
  });

  it('fill fields the stored draft lacks from a fresh cart', () => {
    const held = JSON.stringify({ draft: { lines: [], customerId: 5 }, split: [], tendered: null });
    expect(readHeldBill(held, 'retail', settings)?.cart).toEqual({ ...newCart('retail', settings), customerId: 5 });
  });

  it.each([
    ['not JSON', '{draft:'],
    ['not an object', '[1,2]'],
    ['no draft', '{"split":null,"tendered":null}'],
    ['a draft without lines', '{"draft":{},"split":null,"tendered":null}'],
    ['a split that is no list of payments', '{"draft":{"lines":[]},"split":[{"amountPaisa":"5"}],"tendered":null}'],
    ['cash received as text', '{"draft":{"lines":[]},"split":null,"tendered":"500"}'],
  ])('are refused when the stored text is %s', (_, payload) => {
    expect(readHeldBill(payload, 'retail')).toBeNull();
  });
});
