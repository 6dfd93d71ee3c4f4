// The totals of a stored invoice as its printed layouts list them, from the amount before any
// discount down to the total.

import type { InvoiceView } from '../bridge/bindings.gen';

export type TotalsKey =
  | 'gross'
  | 'itemizedDiscount'
  | 'lineDiscount'
  | 'subtotal'
  | 'invoiceDiscount'
  | 'coupon'
  | 'loyalty'
  | 'serviceCharges'
  | 'shipping'
  | 'gst'
  | 'gstIncluded'
  | 'roundOff'
  | 'total';

export interface TotalsRowData {
  /** Labelled by `print.totals.<key>`. */
  key: TotalsKey;
  paisa: number;
  /** A term of the sum that gives the total (the subtotal and included tax are not). */
  adds: boolean;
  strong: boolean;
}

const term = (key: TotalsKey, paisa: number): TotalsRowData => ({ key, paisa, adds: true, strong: false });

/** The rows of a stored invoice's totals; amounts that are zero are left out. */
export function totalsBreakdown(view: InvoiceView): TotalsRowData[] {
  const inv = view.invoice;
  const rows: TotalsRowData[] = [term('gross', view.grossPaisa)];
  const lineDiscounts = [term('itemizedDiscount', -view.itemizedDiscountPaisa), term('lineDiscount', -inv.lineDiscountPaisa)].filter(
    (r) => r.paisa !== 0,
  );
  rows.push(...lineDiscounts);
  if (lineDiscounts.length > 0) rows.push({ key: 'subtotal', paisa: inv.subtotalPaisa, adds: false, strong: false });
  rows.push(
    ...[
      term('invoiceDiscount', -inv.invoiceDiscountPaisa),
      term('coupon', -inv.couponDiscountPaisa),
      term('loyalty', -inv.loyaltyDiscountPaisa),
      term('serviceCharges', inv.serviceChargesPaisa),
      term('shipping', inv.shippingPaisa),
    ].filter((r) => r.paisa !== 0),
  );
  if (inv.taxPaisa !== 0) {
    rows.push(inv.gstMode === 'inclusive' ? { key: 'gstIncluded', paisa: inv.taxPaisa, adds: false, strong: false } : term('gst', inv.taxPaisa));
  }
  if (inv.roundOffPaisa !== 0) rows.push(term('roundOff', inv.roundOffPaisa));
  rows.push({ key: 'total', paisa: inv.totalPaisa, adds: false, strong: true });
  return rows;
}
