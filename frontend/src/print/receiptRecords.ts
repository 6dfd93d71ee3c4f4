// The records behind the three receipt printouts, as far as the layouts read them. The native
// commands answering them (payment_receipt, receive_payment, refund_advance, return_to_supplier,
// cash_day) are not typed in the generated bindings yet; once they are, these give way to the
// generated types.

export interface PaymentReceipt {
  id: number;
  kind: 'receipt' | 'refund';
  businessDate: string;
  createdAt: string;
  customerName: string;
  customerPhone: string;
  amountPaisa: number;
  /** The payment type's name. */
  paymentType: string;
  reference: string;
  note: string;
  balanceAfterPaisa: number;
  /** The user who took the payment. */
  receivedBy: string;
}

export interface SupplierReturnItem {
  name: string;
  qtyMilli: number;
  unitCostPaisa: number;
  totalPaisa: number;
  batchNo: string | null;
  serial: string | null;
}

export interface SupplierReturnView {
  id: number;
  returnNo: string;
  /** The supplier's name. */
  supplier: string;
  businessDate: string;
  totalPaisa: number;
  reason: string;
  items: SupplierReturnItem[];
}

export type CashLineKind =
  | 'sales'
  | 'receipts'
  | 'revenue'
  | 'tips_in'
  | 'from_owner'
  | 'other_in'
  | 'returns'
  | 'exchange_refunds'
  | 'refunds'
  | 'expenses'
  | 'supplier_payments'
  | 'cash_purchases'
  | 'tips_out'
  | 'to_owner'
  | 'other_out';

export interface CashLine {
  kind: CashLineKind;
  /** Signed: money out of the drawer is negative. */
  amountPaisa: number;
  count: number;
}

export interface CashSummary {
  openingPaisa: number;
  lines: CashLine[];
  expectedPaisa: number;
  nonCash: { paymentType: string; amountPaisa: number }[];
}

export interface CashMove {
  at: string;
  kind: CashLineKind;
  reference: string;
  party: string;
  amountPaisa: number;
}

export interface DayClose {
  status: 'closed' | 'reopened';
  expectedPaisa: number;
  countedPaisa: number;
  differencePaisa: number;
  denominations: { valuePaisa: number; count: number }[];
}

export interface CashDay {
  businessDate: string;
  summary: CashSummary;
  movements: CashMove[];
  close: DayClose | null;
}
