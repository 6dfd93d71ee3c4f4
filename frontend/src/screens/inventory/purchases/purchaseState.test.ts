import { describe, expect, it } from 'vitest';

import type { PoView } from '../../../bridge/bindings.gen';
import { labelVariantIds, poActions, rowTotal, type PoActions } from './purchaseState';
import { poItem, poView } from './purchaseTestKit';

const received = poItem({ qtyReceivedMilli: 4000 });

describe('what a purchase offers', () => {
  const none: PoActions = { edit: false, cancel: false, labels: false, remove: false, moneyBox: false, receive: false, payNow: true };
  // legend: case, view, offered controls
  it.each<[string, Partial<PoView>, Partial<PoActions>]>([
    ['a draft', { status: 'draft' }, { edit: true, cancel: true, moneyBox: true, receive: true }],
    ['a placed order', { status: 'ordered' }, { edit: true, cancel: true, moneyBox: true, receive: true }],
    [
      'a partly received order',
      { status: 'partial', items: [received], payablePaisa: 40_000 },
      { labels: true, remove: true, moneyBox: true, receive: true },
    ],
    [
      'a received purchase owing money',
      { status: 'received', items: [received], payablePaisa: 40_000, paidPaisa: 10_000 },
      { labels: true, remove: true, moneyBox: true },
    ],
    [
      'a received purchase paid in full',
      { status: 'received', items: [received], payablePaisa: 40_000, paidPaisa: 40_000 },
      { labels: true, remove: true },
    ],
    [
      'a cash purchase owing money',
      { status: 'received', supplierId: null, items: [received], payablePaisa: 40_000 },
      { labels: true, remove: true, payNow: false },
    ],
    ['a cancelled order', { status: 'cancelled' }, {}],
    ['a deleted purchase', { status: 'received', items: [received], payablePaisa: 40_000, deletedAt: '2026-12-02T10:00:00Z' }, { labels: true }],
  ])('%s', (_case, over, offered) => {
    expect(poActions(poView(over))).toEqual({ ...none, ...offered });
  });

  it('totals goods received as owed and orders as ordered', () => {
    const row = { totalPaisa: 100_000, payablePaisa: 40_000 };
    expect(['draft', 'ordered', 'partial', 'received', 'cancelled'].map((status) => rowTotal({ ...row, status }))).toEqual([
      100_000, 100_000, 40_000, 40_000, 100_000,
    ]);
  });
});

describe('labels of what was received', () => {
  it('gives one label per base unit, at most 500 per item and 500 in all', () => {
    const cartons = poItem({ variantId: 3, factorMilli: 12_000, qtyReceivedMilli: 3000 });
    const loose = poItem({ variantId: 4, factorMilli: 1000, qtyReceivedMilli: 1_000_000 });
    const ids = labelVariantIds([cartons, loose]);
    expect(ids.filter((id) => id === 3)).toHaveLength(36);
    expect(ids).toHaveLength(500);
    expect(labelVariantIds([loose])).toHaveLength(500);
    expect(labelVariantIds([poItem({ qtyReceivedMilli: 0 })])).toEqual([]);
  });
});
