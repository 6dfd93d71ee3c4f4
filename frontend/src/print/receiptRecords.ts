// The records behind the receipt printouts are the native answers themselves: payment_receipt,
// receive_payment and refund_advance answer a PaymentReceipt, return_to_supplier a
// SupplierReturnView, cash_day a CashDay.
export type { CashDay, PaymentReceipt, SupplierReturnItem, SupplierReturnView } from '../bridge/bindings.gen';
