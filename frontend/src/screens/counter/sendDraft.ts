import type { InvoiceDraft } from '../../bridge/bindings.gen';
import { paymentsFromSplit, type PaymentMode } from './payment';

/**
 * The cart as every preview, save, correction and exchange sends it: the payment fields come from
 * the counter's payment state, everything else goes as the cart holds it.
 */
export function sendDraft(cart: InvoiceDraft, mode: PaymentMode, tenderedPaisa: number | null, exchangeCreditPaisa: number): InvoiceDraft {
  return {
    ...cart,
    ...paymentsFromSplit(mode),
    cashTenderedPaisa: mode === null ? tenderedPaisa : null,
    exchangeCreditPaisa,
  };
}
