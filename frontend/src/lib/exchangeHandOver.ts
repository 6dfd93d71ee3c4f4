// What the return dialog hands the counter when goods come back in exchange for others.

import type { ReturnLine } from '../bridge/bindings.gen';

export interface ExchangeHandOver {
  invoiceId: number;
  invoiceNo: string;
  customerId: number | null;
  /** What comes back; empty = everything not yet returned. */
  lines: ReturnLine[];
  reason: string;
  /** What the goods coming back are worth. */
  valuePaisa: number;
}

/** The hand-over in the navigation state of the counter's address, or null when there is none. */
export function handOverOf(state: unknown): ExchangeHandOver | null {
  if (typeof state !== 'object' || state === null || !('exchange' in state)) return null;
  const exchange = (state as { exchange: unknown }).exchange;
  return typeof exchange === 'object' && exchange !== null ? (exchange as ExchangeHandOver) : null;
}
