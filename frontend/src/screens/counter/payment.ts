// How the counter's payment state becomes the draft's payment fields.

import type { PaymentLine } from '../../bridge/bindings.gen';

/**
 * How the bill is paid now: null is the whole bill in cash, an empty list nothing now (all on
 * account), a non-empty list split payments by payment type.
 */
export type PaymentMode = PaymentLine[] | null;

/**
 * Cash asks the engine to take the whole total, whatever it comes to. Split rows without an
 * amount are not sent: the engine refuses a payment of zero.
 */
export function paymentsFromSplit(mode: PaymentMode): { payments: PaymentLine[]; payInFull: boolean } {
  if (mode === null) return { payments: [], payInFull: true };
  return { payments: mode.filter((p) => p.amountPaisa > 0), payInFull: false };
}

/** The change to give back, or null while the cash received does not cover the total. */
export function changeDue(receivedPaisa: number | null, totalPaisa: number): number | null {
  if (receivedPaisa === null || receivedPaisa < totalPaisa) return null;
  return receivedPaisa - totalPaisa;
}
