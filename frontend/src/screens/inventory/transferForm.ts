// The lines of a transfer as typed, the input they send, and the names proposed for its files.

import type { TransferInput } from '../../bridge/bindings.gen';
import { parseQty } from '../../i18n/format';
import { splitSerials } from './stockAdjust';

export interface TransferLineDraft {
  variantId: number;
  name: string;
  qty: string;
  serials: string;
  isSerialized: boolean;
}

export function transferInput(
  fromWarehouseId: number | null,
  toWarehouseId: number | null,
  lines: readonly TransferLineDraft[],
  notes: string,
): TransferInput {
  return {
    fromWarehouseId,
    toWarehouseId,
    lines: lines.map((line) => ({
      variantId: line.variantId,
      batchId: null,
      qtyMilli: parseQty(line.qty) ?? 0,
      serials: splitSerials(line.serials),
    })),
    notes,
  };
}

/** "transfer-Model-Town-2-2026-10-09.json": every run of other characters becomes one hyphen. */
export function transferFileName(branch: string, today: string): string {
  return `transfer-${branch.replace(/[^A-Za-z0-9_]+/g, '-')}-${today}.json`;
}
