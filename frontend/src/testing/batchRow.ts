// Test support: one batch of a variant in a warehouse, overridden field by field.

import type { BatchRow } from '../bridge/bindings.gen';

export function batchRow(over: Partial<BatchRow> = {}): BatchRow {
  return {
    batchId: 1,
    variantId: 11,
    name: 'Engine oil 4L',
    code: 'A100',
    batchNo: 'B-1',
    mfgDate: null,
    expiryDate: '2027-01-01',
    warehouseId: 1,
    warehouse: 'Main',
    qtyMilli: 1000,
    costPaisa: 400_000,
    expired: false,
    ...over,
  };
}
