// The rules of the adjust dialog: its modes, what quantity it accepts and what it sends.

import type { AdjustInput, AdjustMode } from '../../bridge/bindings.gen';
import { parseQty } from '../../i18n/format';

export const adjustModes: readonly AdjustMode[] = ['count', 'add', 'remove', 'damage', 'dispose_damaged', 'write_off'];

/** A typed quantity the dialog accepts: a number of at most three decimals, whole unless the unit is fractional. */
export function acceptableQty(text: string, fractional: boolean): number | null {
  const milli = parseQty(text);
  if (milli === null) return null;
  return fractional || milli % 1000 === 0 ? milli : null;
}

/** Serial numbers typed one per line or separated by commas, trimmed, empty pieces dropped. */
export function splitSerials(text: string): string[] {
  return text
    .split(/[\n\r,]+/)
    .map((s) => s.trim())
    .filter((s) => s !== '');
}

/** Serial numbers are asked only when units come in or go out one by one. */
export function asksSerials(mode: AdjustMode): boolean {
  return mode === 'add' || mode === 'remove';
}

export interface AdjustForm {
  mode: AdjustMode;
  qty: string;
  batchId: number | null;
  reason: string;
  serials: string;
}

/** The input to send, or null while the form cannot be saved. */
export function adjustInput(
  form: AdjustForm,
  variantId: number,
  warehouseId: number | null,
  fractional: boolean,
  withSerials: boolean,
): AdjustInput | null {
  const qtyMilli = acceptableQty(form.qty, fractional);
  if (qtyMilli === null || qtyMilli < 0 || form.reason.trim().length < 3) return null;
  return {
    variantId,
    warehouseId,
    batchId: form.batchId,
    mode: form.mode,
    qtyMilli,
    reason: form.reason,
    serials: withSerials ? splitSerials(form.serials) : [],
  };
}

/** What opening `packsMilli` packs of `packQtyMilli` each adds, in milli-units, to the nearest one. */
export function openedQtyMilli(packQtyMilli: number | null, packsMilli: number): number {
  if (packQtyMilli === null) return 0;
  const product = BigInt(packQtyMilli) * BigInt(packsMilli);
  return Number((product + 500n) / 1000n);
}
