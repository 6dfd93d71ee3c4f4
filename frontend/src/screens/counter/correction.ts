// A stored invoice turned back into a bill on the counter.

import type { InvoiceDraft, PaymentType } from '../../bridge/bindings.gen';
import type { PaymentMode } from './payment';

/**
 * How a stored invoice was paid, as the payment box takes it: all in cash opens in cash mode;
 * anything left on account or paid otherwise opens with its payments as split rows.
 */
export function paymentModeOf(draft: InvoiceDraft, creditPaisa: number, types: readonly PaymentType[]): PaymentMode {
  const cash = new Set(types.filter((t) => t.code === 'cash').map((t) => t.id));
  const allCash = draft.payments.every((p) => cash.has(p.paymentTypeId));
  return creditPaisa === 0 && allCash ? null : draft.payments;
}
