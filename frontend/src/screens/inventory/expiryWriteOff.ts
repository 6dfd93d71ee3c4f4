// What the adjust dialog is opened with to write off one batch.

import type { BatchRow } from '../../bridge/bindings.gen';
import type { AdjustedRow, AdjustPreset } from './AdjustStockDialog';

/**
 * The batch's whole quantity written off from its warehouse. A batch holding part of a unit (sold
 * loose from a whole-unit item) may be written off as that fraction: otherwise its last part
 * could never leave the books.
 */
export function writeOffOf(batch: BatchRow): { row: AdjustedRow; warehouseId: number; preset: AdjustPreset } {
  return {
    row: {
      variantId: batch.variantId,
      name: batch.name,
      unitCode: null,
      qtyMilli: batch.qtyMilli,
      damagedMilli: 0,
      hasBatches: true,
      isSerialized: false,
      isFractional: batch.qtyMilli % 1000 !== 0,
    },
    warehouseId: batch.warehouseId,
    preset: { mode: 'write_off', qtyMilli: batch.qtyMilli, batchId: batch.batchId },
  };
}
