// A bill put on hold travels as JSON text: the cart, the payment mode and the cash received.

import type { InvoiceDraft, InvoiceSettings, PaymentLine, PosLayout } from '../../bridge/bindings.gen';
import { newCart } from './cart';
import type { PaymentMode } from './payment';

export interface HeldState {
  cart: InvoiceDraft;
  split: PaymentMode;
  tendered: number | null;
}

/** The payload `hold_bill` stores. */
export function heldPayload(cart: InvoiceDraft, split: PaymentMode, tendered: number | null): string {
  return JSON.stringify({ draft: cart, split, tendered });
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function isPaymentLine(value: unknown): value is PaymentLine {
  return (
    isRecord(value) && Number.isSafeInteger(value.paymentTypeId) && Number.isSafeInteger(value.amountPaisa) && typeof value.reference === 'string'
  );
}

/**
 * The held bill back on the counter: a fresh cart overlaid with the stored one, in today's
 * layout. Null when the stored text is not a held bill (damaged or from elsewhere), so the screen
 * can say so and keep the bill it has.
 */
export function readHeldBill(payloadJson: string, layout: PosLayout, settings?: InvoiceSettings | null): HeldState | null {
  let parsed: unknown;
  try {
    parsed = JSON.parse(payloadJson);
  } catch {
    return null;
  }
  if (!isRecord(parsed) || !isRecord(parsed.draft) || !Array.isArray(parsed.draft.lines)) return null;
  const { split, tendered } = parsed;
  if (split !== null && !(Array.isArray(split) && split.every(isPaymentLine))) return null;
  if (tendered !== null && !Number.isSafeInteger(tendered)) return null;
  const cart = { ...newCart(layout, settings), ...(parsed.draft as Partial<InvoiceDraft>), layout };
  return { cart, split: split as PaymentMode, tendered: tendered as number | null };
}
