import { describe, expect, it } from 'vitest';

import type { BatchRow, ReorderRow } from '../../bridge/bindings.gen';
import { writeOffOf } from './expiryWriteOff';
import { offeredTabs, tabFromParam } from './inventoryTabs';
import { isoToday } from './localDate';
import { reorderHandOver } from './purchases/reorderOrder';
import { acceptableQty, adjustInput, asksSerials, openedQtyMilli, splitSerials, type AdjustForm } from './stockAdjust';
import { transferFileName, transferInput } from './transferForm';

describe('inventory tabs', () => {
  it.each([
    [true, ['batches_expiry', 'serials'], ['stock', 'purchases', 'reorder', 'expiry', 'serials', 'transfers', 'suppliers', 'warehouses']],
    [true, [], ['stock', 'purchases', 'reorder', 'transfers', 'suppliers', 'warehouses']],
    [false, ['batches_expiry'], ['stock', 'expiry', 'suppliers', 'warehouses']],
    [false, [], ['stock', 'suppliers', 'warehouses']],
  ])('canAddInventory %s with modules %j offers %j', (canAddInventory, modules, tabs) => {
    expect(offeredTabs({ canAddInventory, modules })).toEqual(tabs);
  });

  it('falls back to the stock tab for a tab that is not offered or unknown', () => {
    const tabs = offeredTabs({ canAddInventory: true, modules: [] });
    expect(tabFromParam('expiry', tabs)).toBe('stock');
    expect(tabFromParam('nonsense', tabs)).toBe('stock');
    expect(tabFromParam(null, tabs)).toBe('stock');
    expect(tabFromParam('reorder', tabs)).toBe('reorder');
  });
});

describe('adjusting stock', () => {
  it.each([
    ['1.5', false, null],
    ['1.5', true, 1500],
    ['2', false, 2000],
    ['0', false, 0],
    ['0.0005', true, null],
    ['abc', true, null],
    ['', true, null],
    [' 3 ', false, 3000],
  ])('quantity %j (fractional %s) is read as %s', (text, fractional, milli) => {
    expect(acceptableQty(text, fractional)).toBe(milli);
  });

  it('asks serial numbers only when units are added or taken out', () => {
    expect(['count', 'add', 'remove', 'damage', 'dispose_damaged', 'write_off'].filter((m) => asksSerials(m as never))).toEqual(['add', 'remove']);
  });

  it('splits serials at line breaks and commas, trimming and dropping empty pieces', () => {
    expect(splitSerials(' A1 \nB2,, C3\r\n\n')).toEqual(['A1', 'B2', 'C3']);
  });

  const form = (over: Partial<AdjustForm>): AdjustForm => ({ mode: 'add', qty: '2', batchId: null, reason: 'found', serials: 'S1\nS2', ...over });

  it.each<[Partial<AdjustForm>, string]>([
    [{ reason: ' ab ' }, 'a reason under three characters'],
    [{ qty: '-1' }, 'a negative quantity'],
    [{ qty: '' }, 'no quantity'],
    [{ qty: '1.5' }, 'a fraction of a whole-unit item'],
  ])('cannot be saved with %j (%s)', (over) => {
    expect(adjustInput(form(over), 7, null, false, true)).toBeNull();
  });

  it('sends the typed form with the parsed quantity, and serials only when asked', () => {
    expect(adjustInput(form({ batchId: 4 }), 7, 2, false, true)).toEqual({
      variantId: 7,
      warehouseId: 2,
      batchId: 4,
      mode: 'add',
      qtyMilli: 2000,
      reason: 'found',
      serials: ['S1', 'S2'],
    });
    expect(adjustInput(form({ mode: 'count', qty: '0' }), 7, null, false, false)).toMatchObject({ qtyMilli: 0, serials: [] });
  });

  it.each([
    [12_000, 2000, 24_000],
    [12_000, 500, 6000],
    [1_333, 1500, 2000],
    [null, 2000, 0],
  ])('opening packs of %s milli by %s milli adds %s milli', (pack, packs, added) => {
    expect(openedQtyMilli(pack, packs)).toBe(added);
  });
});

describe('expiry write-off', () => {
  const batch = (qtyMilli: number): BatchRow => ({
    batchId: 9,
    variantId: 7,
    name: 'Panadol',
    code: 'P1',
    batchNo: 'B-77',
    mfgDate: null,
    expiryDate: '2026-09-01',
    warehouseId: 3,
    warehouse: 'Godown',
    qtyMilli,
    costPaisa: 100,
    expired: true,
  });

  it('starts as a write-off of the whole batch in its own warehouse', () => {
    const opened = writeOffOf(batch(5000));
    expect(opened.preset).toEqual({ mode: 'write_off', qtyMilli: 5000, batchId: 9 });
    expect(opened.warehouseId).toBe(3);
    expect(acceptableQty('5', opened.row.isFractional)).toBe(5000);
  });

  it('lets a batch holding part of a unit be written off as that fraction', () => {
    const opened = writeOffOf(batch(2500));
    expect(acceptableQty('2.5', opened.row.isFractional)).toBe(2500);
  });
});

describe('reorder hand-over', () => {
  const row = (variantId: number, supplierId: number | null): ReorderRow => ({
    variantId,
    productId: variantId,
    name: `Item ${variantId}`,
    code: '',
    unitCode: null,
    stockMilli: 0,
    reorderPointMilli: 5000,
    suggestedMilli: variantId * 1000,
    costPaisa: 0,
    supplierId,
    supplier: supplierId === null ? null : `Supplier ${supplierId}`,
  });

  it.each([
    ['all suppliers: the first row’s supplier only', [row(1, 4), row(2, 5), row(3, 4)], null, 4, [1, 3]],
    ['all suppliers, first without a supplier: the rows without one', [row(1, null), row(2, 5), row(3, null)], null, null, [1, 3]],
    ['one supplier chosen: every row', [row(1, 5), row(2, 5)], 5, 5, [1, 2]],
  ])('%s', (_, rows, chosen, supplierId, variants) => {
    const handOver = reorderHandOver(rows, chosen);
    expect(handOver?.supplierId).toBe(supplierId);
    expect(handOver?.reorderLines).toEqual(variants.map((v) => ({ variantId: v, qtyMilli: v * 1000 })));
  });

  it('hands nothing over from an empty list', () => {
    expect(reorderHandOver([], null)).toBeNull();
  });
});

describe('transfers', () => {
  it.each([
    ['Model Town #2', 'transfer-Model-Town-2-2026-10-09.json'],
    ['DHA_Phase 5', 'transfer-DHA_Phase-5-2026-10-09.json'],
    ['گلبرگ', 'transfer---2026-10-09.json'],
  ])('branch %j proposes the file %j', (branch, name) => {
    expect(transferFileName(branch, '2026-10-09')).toBe(name);
  });

  it('sends each line with its parsed quantity (0 when unreadable), earliest batch first and its serials', () => {
    const lines = [
      { variantId: 7, name: 'Phone', qty: '2', serials: 'IMEI1\nIMEI2', isSerialized: true },
      { variantId: 8, name: 'Oil', qty: 'x', serials: '', isSerialized: false },
    ];
    expect(transferInput(1, 2, lines, 'note')).toEqual({
      fromWarehouseId: 1,
      toWarehouseId: 2,
      notes: 'note',
      lines: [
        { variantId: 7, batchId: null, qtyMilli: 2000, serials: ['IMEI1', 'IMEI2'] },
        { variantId: 8, batchId: null, qtyMilli: 0, serials: [] },
      ],
    });
  });

  it('dates file names by the local calendar', () => {
    expect(isoToday(new Date(2026, 0, 5, 23, 30))).toBe('2026-01-05');
  });
});
