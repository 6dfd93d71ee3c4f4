// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import type { InvoiceView, PartySummary, StoredInvoice, StoredPayment } from '../bridge/bindings.gen';
import { invoiceView } from '../testing/invoiceView';
import { tableText } from '../testing/tableText';
import type { InvoicePrintOptions } from './invoicePrintOptions';
import { PrintTotals } from './PrintTotals';

afterEach(cleanup);

const customer: PartySummary = {
  id: 5,
  name: 'Bilal Ahmed',
  companyName: '',
  phone: '',
  address: '',
  cnic: '',
  ntn: '',
  gstNumber: '',
  balancePaisa: 0,
};
const cash = (amountPaisa: number): StoredPayment => ({
  paymentTypeId: 1,
  name: 'Cash',
  code: 'cash',
  amountPaisa,
  reference: '',
});
const noOptions: InvoicePrintOptions = { additionalCaption: null, showCnic: false };

function printTotals(view: InvoiceView, options = noOptions) {
  const { container } = render(<PrintTotals view={view} options={options} />);
  return { container, rows: tableText(screen.getByTestId('print-totals')) };
}

describe('PrintTotals', () => {
  it('prints only the total before the payments of a plain cash sale, with change', () => {
    const { rows } = printTotals(invoiceView({}, { cashTenderedPaisa: 1050000, changePaisa: 50000 }));
    expect(rows).toEqual([
      ['Total', 'Rs. 10,000'],
      ['Paid (Cash)', 'Rs. 10,000'],
      ['Cash received', 'Rs. 10,500'],
      ['Change', 'Rs. 500'],
    ]);
    const total = screen.getByTestId('print-totals').querySelector('[data-total]');
    expect(total?.getAttribute('data-total')).toBe('1000000');
  });

  it('prints the whole breakdown with the tax rate, and a card payment with its reference', () => {
    const view = invoiceView(
      {
        grossPaisa: 1200000,
        itemizedDiscountPaisa: 50000,
        payments: [{ paymentTypeId: 2, name: 'Card', code: 'card', amountPaisa: 1317500, reference: '4411' }],
      },
      {
        lineDiscountPaisa: 50000,
        subtotalPaisa: 1100000,
        invoiceDiscountPaisa: 20000,
        couponDiscountPaisa: 10000,
        loyaltyDiscountPaisa: 5000,
        serviceChargesPaisa: 30000,
        shippingPaisa: 15000,
        gstRateBp: 1750,
        taxPaisa: 190500,
        roundOffPaisa: -5000,
        totalPaisa: 1295500,
      },
    );
    expect(printTotals(view).rows).toEqual([
      ['Amount', 'Rs. 12,000'],
      ['Item discounts', 'Rs. -500'],
      ['Line discounts', 'Rs. -500'],
      ['Subtotal', 'Rs. 11,000'],
      ['Discount', 'Rs. -200'],
      ['Coupon', 'Rs. -100'],
      ['Loyalty', 'Rs. -50'],
      ['Service charges', 'Rs. 300'],
      ['Delivery', 'Rs. 150'],
      ['GST 17.5%', 'Rs. 1,905'],
      ['Round off', 'Rs. -50'],
      ['Total', 'Rs. 12,955'],
      ['Paid (Card) 4411', 'Rs. 13,175'],
    ]);
  });

  it('labels tax included in the prices', () => {
    const view = invoiceView({}, { gstMode: 'inclusive', taxPaisa: 152542 });
    expect(printTotals(view).rows.slice(0, 2)).toEqual([
      ['Amount', 'Rs. 10,000'],
      ['GST 18% (included)', 'Rs. 1,525.42'],
    ]);
  });

  it.each([
    ['a customer with nothing owed gets no balance rows', { customer }, {}, [['Paid (Cash)', 'Rs. 10,000']]],
    [
      'a previous balance of 500 with 200 left on account',
      { customer, payments: [cash(980000)] },
      { previousBalancePaisa: 50000, creditPaisa: 20000 },
      [
        ['Paid (Cash)', 'Rs. 9,800'],
        ['On account', 'Rs. 200'],
        ['Previous balance', 'Rs. 500'],
        ['Balance now', 'Rs. 700'],
      ],
    ],
    [
      'a part of the balance collected with the bill',
      { customer, collectedPreviousPaisa: 30000 },
      { previousBalancePaisa: 50000 },
      [
        ['Paid (Cash)', 'Rs. 10,000'],
        ['Previous balance', 'Rs. 500'],
        ['Received towards balance', 'Rs. -300'],
        ['Balance now', 'Rs. 200'],
      ],
    ],
    ['a walk-in never gets a balance block', { payments: [] }, { previousBalancePaisa: 50000, creditPaisa: 1000000 }, [['On account', 'Rs. 10,000']]],
    [
      'a bill with goods returned',
      { returnedPaisa: 250000 },
      {},
      [
        ['Paid (Cash)', 'Rs. 10,000'],
        ['Returned', 'Rs. -2,500'],
      ],
    ],
  ] as [string, Partial<InvoiceView>, Partial<StoredInvoice>, string[][]][])('%s', (_, over, invoice, after) => {
    expect(printTotals(invoiceView(over, invoice)).rows).toEqual([['Total', 'Rs. 10,000'], ...after]);
  });

  it('draws the amount on account and the balance now in bold', () => {
    printTotals(invoiceView({ customer }, { creditPaisa: 20000, previousBalancePaisa: 50000 }));
    const bold = [...screen.getByTestId('print-totals').querySelectorAll('tr')]
      .filter((tr) => tr.style.fontWeight === 'bold')
      .map((tr) => tr.cells[0].textContent);
    expect(bold).toEqual(['Total', 'On account', 'Balance now']);
  });

  it.each([
    ['the promise under a credit bill', { promissoryDate: '2026-10-20', creditPaisa: 20000 }, noOptions, 'Promised payment by 20-10-2026'],
    ['no promise without credit', { promissoryDate: '2026-10-20' }, noOptions, ''],
    ['the additional text under its caption', { additionalText: '6 months' }, { ...noOptions, additionalCaption: 'Warranty' }, 'Warranty: 6 months'],
    ['no additional text when the settings leave it off', { additionalText: '6 months' }, noOptions, ''],
  ])('prints %s', (_, invoice, options, under) => {
    const { container } = printTotals(invoiceView({ customer: null }, invoice), options);
    const afterTable = [...container.children]
      .slice(1)
      .map((el) => el.textContent)
      .join('');
    expect(afterTable).toBe(under);
  });
});
