import { describe, expect, it } from 'vitest';

import { productRow } from '../../testing/productRow';
import { lineFromProduct, newCart } from './cart';
import { changeDue, paymentsFromSplit } from './payment';
import { sendDraft } from './sendDraft';

const card = (amountPaisa: number) => ({ paymentTypeId: 2, amountPaisa, reference: '' });

describe('paymentsFromSplit', () => {
  it.each([
    ['cash', null, [], true],
    ['on account', [], [], false],
    ['split, zero rows dropped', [card(500), card(0), card(-5)], [card(500)], false],
    ['an all-zero split', [card(0)], [], false],
  ])('%s', (_, mode, payments, payInFull) => {
    expect(paymentsFromSplit(mode)).toEqual({ payments, payInFull });
  });
});

describe('changeDue', () => {
  it.each([
    [null, 1000, null],
    [999, 1000, null],
    [1000, 1000, 0],
    [150000, 123456, 26544],
  ])('received %j on %i gives %j', (received, total, change) => {
    expect(changeDue(received, total)).toBe(change);
  });
});

describe('sendDraft', () => {
  const cart = { ...newCart('retail'), lines: [lineFromProduct(productRow(), 1000, false, null)], payments: [card(1)], cashTenderedPaisa: 7 };

  it('sends the cash received only in cash mode', () => {
    expect(sendDraft(cart, null, 500000, 0)).toMatchObject({ payments: [], payInFull: true, cashTenderedPaisa: 500000, exchangeCreditPaisa: 0 });
    expect(sendDraft(cart, [card(300000)], 500000, 0)).toMatchObject({ payments: [card(300000)], payInFull: false, cashTenderedPaisa: null });
  });

  it('carries the exchange credit and leaves the rest of the cart as it is', () => {
    const sent = sendDraft(cart, [], null, 120000);
    expect(sent).toEqual({ ...cart, payments: [], payInFull: false, cashTenderedPaisa: null, exchangeCreditPaisa: 120000 });
    expect(JSON.stringify(sent.lines[0])).not.toContain('membershipId');
  });
});
