// The lines of a return to a supplier and what the supplier credits for them.

import type { SupplierReturnInput } from '../../../bridge/bindings.gen';
import { parseQty } from '../../../i18n/format';
import { amountOfQty } from '../../../ui/quantity';
import { splitSerials } from './purchaseLine';

/** One line of the return form, as typed. */
export interface ReturnLineDraft {
  variantId: number;
  name: string;
  qty: string;
  /** Paisa per unit. */
  cost: number;
  serials: string;
  isSerialized: boolean;
}

const qtyOf = (line: ReturnLineDraft) => parseQty(line.qty) ?? 0;

export function returnCredit(lines: readonly ReturnLineDraft[]): number {
  return lines.reduce((sum, line) => sum + amountOfQty(qtyOf(line), line.cost), 0);
}

export function returnInputOf(supplierId: number, reason: string, lines: readonly ReturnLineDraft[]): SupplierReturnInput {
  return {
    supplierId,
    warehouseId: null,
    reason,
    lines: lines.map((line) => ({
      variantId: line.variantId,
      batchId: null,
      qtyMilli: qtyOf(line),
      unitCostPaisa: line.cost,
      serials: splitSerials(line.serials),
    })),
  };
}
