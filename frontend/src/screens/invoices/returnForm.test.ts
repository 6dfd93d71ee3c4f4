import { describe, expect, it } from 'vitest';

import type { PaymentType } from '../../bridge/bindings.gen';
import { invoiceView, storedItem } from '../../testing/invoiceView';
import { anyInvalid, canTakeBack, isValidEntry, payOutTypes, returnableItems, returnLines, startingRefundMethod } from './returnForm';

// 2 L of oil sold, 0.5 L already back: 1.5 L left.
const oil = storedItem({ id: 1, qtyMilli: 2000, returnedMilli: 500, isFractional: true });
const filterBox = storedItem({ id: 2, kind: 'product', description: 'Oil filter', unitCode: 'pc', isFractional: false, qtyMilli: 3000 });
const wash = storedItem({ id: 3, kind: 'service', description: 'Engine wash', unitCode: null, qtyMilli: 1000 });

describe('returnable items', () => {
  it('lists goods, services and packages with something left, never memberships, free services or finished lines', () => {
    const items = [
      oil,
      wash,
      storedItem({ id: 4, kind: 'package', qtyMilli: 1000 }),
      storedItem({ id: 5, kind: 'membership', qtyMilli: 1000 }),
      storedItem({ id: 6, kind: 'free_service', qtyMilli: 1000 }),
      storedItem({ id: 7, qtyMilli: 1000, returnedMilli: 1000 }),
    ];
    expect(returnableItems(items).map((i) => i.id)).toEqual([1, 3, 4]);
    expect(canTakeBack(invoiceView({ items: items.slice(4) }))).toBe(false);
  });
});

describe('a typed quantity', () => {
  it.each([
    ['', oil, true],
    ['0', oil, true],
    ['1.5', oil, true],
    ['1.25', oil, true],
    ['2', oil, false],
    ['-1', oil, false],
    ['abc', oil, false],
    ['1', filterBox, true],
    ['1.5', filterBox, false],
    ['3', filterBox, true],
    ['4', filterBox, false],
  ])('"%s" of %s reads valid: %s', (text, item, valid) => {
    expect(isValidEntry(item, text)).toBe(valid);
  });
});

describe('the lines sent', () => {
  it('takes items above 0 in table order; goods go back to stock unless unticked, services never by default', () => {
    const items = [oil, filterBox, wash];
    const entries = { qty: { 1: '1.5', 2: '0', 3: '1' }, restock: {} };
    expect(returnLines(items, entries)).toEqual([
      { invoiceItemId: 1, qtyMilli: 1500, restock: true },
      { invoiceItemId: 3, qtyMilli: 1000, restock: false },
    ]);
    expect(returnLines(items, { ...entries, restock: { 1: false } })[0].restock).toBe(false);
    expect(anyInvalid(items, entries)).toBe(false);
    expect(anyInvalid(items, { ...entries, qty: { 1: '2' } })).toBe(true);
  });
});

describe('the refund', () => {
  it.each([
    ['walk-in', null, 0, 'cash'],
    ['walk-in with nothing owed', null, 5000, 'cash'],
    ['customer who paid', 9, 0, 'cash'],
    ['customer who owes on this bill', 9, 5000, 'account'],
  ] as const)('a %s starts on %s', (_, customerId, creditPaisa, method) => {
    expect(startingRefundMethod(invoiceView({}, { customerId, creditPaisa }))).toBe(method);
  });

  it('is paid out by cash or any active type that is neither cash nor store credit', () => {
    const type = (id: number, code: string, isActive = true): PaymentType => ({ id, code, name: code, isCash: false, isSystem: false, isActive });
    const types = [type(1, 'cash'), type(2, 'card'), type(3, 'store_credit'), type(4, 'bank', false), type(5, 'wallet')];
    expect(payOutTypes(types).map((p) => p.id)).toEqual([2, 5]);
  });
});
