import { describe, expect, it } from 'vitest';

import type { InvoiceView, StoredInvoice } from '../bridge/bindings.gen';
import { totalsBreakdown } from './totalsBreakdown';

const zero = {
  subtotalPaisa: 0,
  lineDiscountPaisa: 0,
  invoiceDiscountPaisa: 0,
  couponDiscountPaisa: 0,
  loyaltyDiscountPaisa: 0,
  serviceChargesPaisa: 0,
  shippingPaisa: 0,
  taxPaisa: 0,
  roundOffPaisa: 0,
  gstMode: 'exclusive',
};

function view(gross: number, itemized: number, invoice: Partial<StoredInvoice>): InvoiceView {
  return { grossPaisa: gross, itemizedDiscountPaisa: itemized, invoice: { ...zero, ...invoice } as StoredInvoice } as InvoiceView;
}

const keys = (v: InvoiceView) => totalsBreakdown(v).map((r) => [r.key, r.paisa, r.adds]);

describe('totalsBreakdown', () => {
  it('is only the amount and the total for a plain bill', () => {
    expect(totalsBreakdown(view(100000, 0, { totalPaisa: 100000 }))).toEqual([
      { key: 'gross', paisa: 100000, adds: true, strong: false },
      { key: 'total', paisa: 100000, adds: false, strong: true },
    ]);
  });

  it('lists every discount and charge in order, with a subtotal after the line discounts', () => {
    const v = view(200000, 10000, {
      lineDiscountPaisa: 5000,
      subtotalPaisa: 185000,
      invoiceDiscountPaisa: 2000,
      couponDiscountPaisa: 3000,
      loyaltyDiscountPaisa: 1000,
      serviceChargesPaisa: 4000,
      shippingPaisa: 6000,
      taxPaisa: 33000,
      roundOffPaisa: -50,
      totalPaisa: 221950,
    });
    const rows = keys(v);
    expect(rows).toEqual([
      ['gross', 200000, true],
      ['itemizedDiscount', -10000, true],
      ['lineDiscount', -5000, true],
      ['subtotal', 185000, false],
      ['invoiceDiscount', -2000, true],
      ['coupon', -3000, true],
      ['loyalty', -1000, true],
      ['serviceCharges', 4000, true],
      ['shipping', 6000, true],
      ['gst', 33000, true],
      ['roundOff', -50, true],
      ['total', 221950, false],
    ]);
    // The rows that add up give the total.
    const sum = totalsBreakdown(v)
      .filter((r) => r.adds)
      .reduce((s, r) => s + r.paisa, 0);
    expect(sum).toBe(221950);
  });

  it('shows no subtotal without line discounts, and included tax as a note, not a term', () => {
    const v = view(118000, 0, { invoiceDiscountPaisa: 1000, taxPaisa: 18000, gstMode: 'inclusive', totalPaisa: 117000 });
    expect(keys(v)).toEqual([
      ['gross', 118000, true],
      ['invoiceDiscount', -1000, true],
      ['gstIncluded', 18000, false],
      ['total', 117000, false],
    ]);
  });
});
