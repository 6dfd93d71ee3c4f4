import type { PaymentReceipt } from '../../../bridge/bindings.gen';
import type { PaymentReceipt as PrintedReceipt } from '../../../print/receiptRecords';

/** The receipt layout reads the kind as one of its two words; the command answers only those two. */
export function asPrintedReceipt(receipt: PaymentReceipt): PrintedReceipt {
  return { ...receipt, kind: receipt.kind === 'refund' ? 'refund' : 'receipt' };
}
