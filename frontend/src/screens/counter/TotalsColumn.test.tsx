// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { useEffect, useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import type { InvoiceDraft, InvoicePreview, InvoiceSettings, Module, Totals } from '../../bridge/bindings.gen';
import { StatusContext } from '../../app/StatusContext';
import { statusRecord } from '../../testing/fakeBridge';
import { newCart } from './cart';
import type { ExchangeState } from './ExchangeFigures';
import type { PaymentMode } from './payment';
import { TotalsColumn } from './TotalsColumn';

afterEach(cleanup);

const settings = { serviceChargesEnabled: false, shippingEnabled: false } as InvoiceSettings;

function preview(totals: Partial<Totals> = {}, over: Partial<InvoicePreview> = {}): InvoicePreview {
  return {
    lines: [],
    totals: {
      lines: [],
      grossPaisa: 100000,
      itemizedDiscountPaisa: 0,
      lineDiscountPaisa: 0,
      subtotalPaisa: 100000,
      invoiceDiscountPaisa: 0,
      couponDiscountPaisa: 0,
      loyaltyDiscountPaisa: 0,
      serviceChargesPaisa: 0,
      serviceChargesTaxPaisa: 0,
      shippingPaisa: 0,
      taxablePaisa: 100000,
      taxPaisa: 0,
      taxInclusive: false,
      roundOffPaisa: 0,
      totalPaisa: 100000,
      userDiscountPaisa: 0,
      ...totals,
    },
    payments: { paidPaisa: 100000, creditPaisa: 0, cashPaisa: 100000, changePaisa: 0 },
    previousBalancePaisa: 0,
    balanceAfterPaisa: 0,
    warnings: [],
    nextDueKm: null,
    expectedVisitDate: null,
    loyaltyPointsEarned: 0,
    loyaltyPointsAvailable: null,
    exchangeUsedPaisa: 0,
    exchangeLeftPaisa: 0,
    ...over,
  };
}

interface Options {
  modules?: Module[];
  preview?: InvoicePreview | null;
  loading?: boolean;
  balance?: number | null;
  exchange?: Omit<ExchangeState, 'settlement' | 'onSettlement'> | null;
  settings?: InvoiceSettings;
}

let cart: InvoiceDraft;
let couponText: string;
let settlement: string;

function Harness({ modules = [], preview: p = preview(), loading = false, balance = null, exchange = null, settings: s = settings }: Options) {
  const [draft, setDraft] = useState(() => newCart('retail'));
  const [coupon, setCoupon] = useState('');
  const [split, setSplit] = useState<PaymentMode>(null);
  const [tendered, setTendered] = useState<number | null>(null);
  const [settle, setSettle] = useState('refunded');
  useEffect(() => {
    cart = draft;
    couponText = coupon;
    settlement = settle;
  });
  return (
    <StatusContext.Provider value={statusRecord({ modules })}>
      <TotalsColumn
        cart={draft}
        onCart={(patch) => setDraft((c) => ({ ...c, ...patch }))}
        preview={p}
        previewLoading={loading}
        settings={s}
        gstRateBp={1800}
        paymentTypes={[{ id: 1, code: 'cash', name: 'Cash', isCash: true, isSystem: true, isActive: true }]}
        today="2026-10-09"
        customerBalancePaisa={balance}
        couponText={coupon}
        onCouponText={setCoupon}
        split={split}
        onSplit={setSplit}
        tendered={tendered}
        onTendered={setTendered}
        exchange={exchange && { ...exchange, settlement: settle, onSettlement: setSettle }}
      />
    </StatusContext.Provider>
  );
}

const byId = (id: string) => document.getElementById(id) as HTMLInputElement;
const typeIn = (el: Element, value: string) => fireEvent.change(el, { target: { value } });
const kindSelect = () => screen.getByLabelText('Discount type') as HTMLSelectElement;
const rowText = (label: string) => screen.getByText(label).parentElement?.textContent;

describe('TotalsColumn bill discount', () => {
  it.each([
    ['12.5', 1250],
    ['0.05', 5],
    ['', 0],
    ['-3', 1000],
    ['ten', 1000],
  ])('a percentage typed as %j is kept as %i basis points', (typed, bp) => {
    render(<Harness />);
    typeIn(kindSelect(), 'percent');
    typeIn(byId('inv-disc'), '10');
    typeIn(byId('inv-disc'), typed);
    expect(cart.invoiceDiscountValue).toBe(bp);
  });

  it('resets the value when the kind changes, before anything is typed', () => {
    render(<Harness />);
    typeIn(kindSelect(), 'amount');
    typeIn(byId('inv-disc'), '250');
    expect(cart).toMatchObject({ invoiceDiscountKind: 'amount', invoiceDiscountValue: 25000 });
    typeIn(kindSelect(), 'percent');
    expect(cart).toMatchObject({ invoiceDiscountKind: 'percent', invoiceDiscountValue: 0 });
    expect(byId('inv-disc').value).toBe('');
  });
});

describe('TotalsColumn figures', () => {
  it('shows the preview total, dimmed while a newer one loads, and 0 without a preview', () => {
    const { rerender } = render(<Harness preview={preview({ totalPaisa: 123400 })} loading />);
    const total = screen.getByTestId('pos-total');
    expect(total.textContent).toBe('Rs. 1,234');
    expect(total.className).toContain('opacity-50');
    rerender(<Harness preview={null} />);
    expect(screen.getByTestId('pos-total').textContent).toBe('Rs. 0');
  });

  it('lists discounts as negative amounts, only when there are any', () => {
    render(<Harness preview={preview({ lineDiscountPaisa: 5000, couponDiscountPaisa: 2000 })} />);
    expect(rowText('Line discounts')).toBe('Line discountsRs. -50');
    expect(rowText('Coupon')).toBe('CouponRs. -20');
    expect(screen.queryByText('Item discounts')).toBeNull();
    expect(screen.queryByText('Loyalty')).toBeNull();
  });

  it.each([
    [true, 'GST 18% (included)', true],
    [false, 'GST 18%', false],
  ])('shows tax inclusive %j as %j', (taxInclusive, label, muted) => {
    render(<Harness preview={preview({ taxPaisa: 18000, taxInclusive })} />);
    const row = screen.getByText(label).parentElement as HTMLElement;
    expect(row.className.includes('text-muted-foreground')).toBe(muted);
  });

  it('offers a tax invoice number only while the tax invoice is ticked', () => {
    render(<Harness modules={['gst']} />);
    expect(screen.queryByLabelText('GST invoice number')).toBeNull();
    fireEvent.click(screen.getByLabelText('GST invoice (18%)'));
    typeIn(screen.getByLabelText('GST invoice number'), 'S-9');
    expect(cart).toMatchObject({ gstInvoice: true, gstInvoiceNo: 'S-9' });
  });

  it('binds service charges and delivery only when the shop uses them', () => {
    const { unmount } = render(<Harness />);
    expect(byId('service-charges')).toBeNull();
    unmount();
    render(<Harness settings={{ ...settings, serviceChargesEnabled: true, shippingEnabled: true }} />);
    typeIn(byId('service-charges'), '150');
    typeIn(byId('shipping'), '');
    expect(cart).toMatchObject({ serviceChargesPaisa: 15000, shippingPaisa: 0 });
  });
});

describe('TotalsColumn customer figures', () => {
  const all: Module[] = ['loyalty', 'credit'];
  const withPoints = preview({}, { loyaltyPointsAvailable: 40, loyaltyPointsEarned: 1, balanceAfterPaisa: 70000 });

  it('shows no points, balance or collection for a walk-in', () => {
    render(<Harness modules={all} preview={withPoints} />);
    expect(screen.queryByTestId('loyalty')).toBeNull();
    expect(screen.queryByText('Previous balance')).toBeNull();
    expect(byId('collect')).toBeNull();
    expect(screen.queryByText('This bill earns 1 point')).toBeNull();
  });

  it('shows a customer their balance, the collection, points to spend and points earned', () => {
    render(<Harness modules={all} preview={withPoints} balance={50000} />);
    expect(rowText('Previous balance')).toBe('Previous balanceRs. 500');
    expect(rowText('Balance after this bill')).toBe('Balance after this billRs. 700');
    typeIn(byId('collect'), '200');
    expect(cart.collectPreviousPaisa).toBe(20000);
    const points = screen.getByLabelText('Use points');
    typeIn(points, '25');
    expect(cart.loyaltyPointsRedeem).toBe(25);
    typeIn(points, '2x');
    expect(cart.loyaltyPointsRedeem).toBe(0);
    expect(within(screen.getByTestId('loyalty')).getByText('40 points available')).toBeTruthy();
    expect(screen.getByText('This bill earns 1 point')).toBeTruthy();
  });

  it('offers the collection only with credit on and a balance owed', () => {
    render(<Harness modules={['loyalty']} balance={50000} />);
    expect(byId('collect')).toBeNull();
    cleanup();
    render(<Harness modules={['credit']} balance={0} />);
    expect(byId('collect')).toBeNull();
  });
});

describe('TotalsColumn coupon', () => {
  it('applies the trimmed code and removes it with the box text', () => {
    render(<Harness modules={['coupons']} />);
    const box = screen.getByLabelText('Coupon code');
    expect((screen.getByRole('button', { name: 'Apply' }) as HTMLButtonElement).disabled).toBe(true);
    typeIn(box, '  eid10 ');
    fireEvent.submit(box.closest('form') as HTMLFormElement);
    expect(cart.couponCode).toBe('eid10');
    fireEvent.click(screen.getByRole('button', { name: 'Remove' }));
    expect(cart.couponCode).toBe('');
    expect(couponText).toBe('');
  });
});

describe('TotalsColumn exchange', () => {
  const exchange = { invoiceNo: 'INV-7', valuePaisa: 150000 };

  it('offers cash back, and store credit only to a known customer, when the goods are worth more', () => {
    const p = preview({ totalPaisa: 100000 }, { exchangeUsedPaisa: 100000, exchangeLeftPaisa: 50000 });
    render(<Harness exchange={exchange} preview={p} />);
    const panel = within(screen.getByTestId('exchange-panel'));
    expect(panel.getByText('Goods back from INV-7').parentElement?.textContent).toBe('Goods back from INV-7Rs. -1,500');
    expect(panel.getByText('To give back').parentElement?.textContent).toBe('To give backRs. 500');
    expect(panel.getAllByRole('option').map((o) => o.textContent)).toEqual(['Give back in cash']);
    cleanup();

    render(<Harness exchange={exchange} preview={p} balance={0} />);
    typeIn(screen.getByLabelText('Settle the difference'), 'store_credit');
    expect(settlement).toBe('store_credit');
  });

  it('asks the customer for the rest when the new bill costs more, and the payment box takes only that', () => {
    const p = preview({ totalPaisa: 200000 }, { exchangeUsedPaisa: 150000 });
    render(<Harness exchange={exchange} preview={p} />);
    expect(screen.getByText('To pay').parentElement?.textContent).toBe('To payRs. 500');
    typeIn(byId('tendered'), '500');
    expect(screen.getByTestId('change').textContent).toBe('Rs. 0');
  });
});
