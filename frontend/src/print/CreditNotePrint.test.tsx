// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import type { ReturnView } from '../bridge/bindings.gen';
import { returnView } from '../testing/invoiceView';
import { shopView } from '../testing/printSettings';
import { tableText } from '../testing/tableText';
import { CreditNotePrint } from './CreditNotePrint';

afterEach(cleanup);

function creditNote(ret: ReturnView, thermal: boolean) {
  render(<CreditNotePrint ret={ret} shop={shopView()} thermal={thermal} />);
  const root = screen.getByTestId('credit-note-print');
  const [details, items, totals] = [...root.querySelectorAll('table')];
  return { root, details: tableText(details), items, itemRows: tableText(items), totals: tableText(totals) };
}

describe('CreditNotePrint', () => {
  it('prints the return against its invoice, each item with what did not go back to stock, and the refund', () => {
    const ret = returnView({
      customerName: 'Bilal Ahmed',
      refundMethod: 'account',
      items: [
        { description: 'Engine oil 5W-30', qtyMilli: 1500, unitCode: 'L', refundPaisa: 375000, restock: true },
        { description: 'Oil filter', qtyMilli: 1000, unitCode: null, refundPaisa: 90000, restock: false },
      ],
      taxPaisa: 70000,
      totalPaisa: 465000,
    });
    const { root, details, itemRows, totals } = creditNote(ret, false);
    expect(root.children[1].textContent).toBe('Credit note');
    expect(details).toEqual([
      ['No.', 'CN-00003'],
      ['Against invoice', 'INV-00042'],
      ['Date', '10-10-2026 14:30'],
      ['Customer', 'Bilal Ahmed'],
      ['Reason', 'Wrong grade'],
    ]);
    expect(itemRows).toEqual([
      ['Item', 'Qty', 'Amount'],
      ['Engine oil 5W-30', '1.5 L', '3,750'],
      ['Oil filter (not restocked)', '1', '900'],
    ]);
    expect(totals).toEqual([
      ['GST', 'Rs. 700'],
      ['Refund (Off the account)', 'Rs. 4,650'],
    ]);
  });

  it.each([
    [false, null, true],
    [true, 'receipt', false],
  ])('thermal %s: item table class %s, full header %s', (thermal, itemClass, fullHeader) => {
    const { root, items, details, totals } = creditNote(returnView(), thermal);
    expect(items.getAttribute('class')).toBe(itemClass);
    expect((root.firstElementChild as HTMLElement).style.marginBottom).toBe(fullHeader ? '8px' : '4px');
    expect(details[3]).toEqual(['Customer', 'Walk-in customer']);
    expect(totals).toEqual([['Refund (Cash back)', 'Rs. 2,500']]);
  });

  const exchange = (usedPaisa: number, settlement: string) => ({
    refundMethod: 'cash' as const,
    exchangeInvoiceNo: 'INV-00043',
    exchangeUsedPaisa: usedPaisa,
    exchangeLeftPaisa: 250000 - usedPaisa,
    exchangeSettlement: settlement,
  });
  it.each([
    ['cash back', { refundMethod: 'cash' as const }, [['Refund (Cash back)', 'Rs. 2,500']]],
    ['store credit', { refundMethod: 'store_credit' as const }, [['Refund (Store credit)', 'Rs. 2,500']]],
    ['an exchange the new bill used whole', exchange(250000, 'collected'), [['Used for exchange: INV-00043', 'Rs. 2,500']]],
    [
      'an exchange with cash given back',
      exchange(40000, 'refunded'),
      [
        ['Used for exchange: INV-00043', 'Rs. 400'],
        ['Refund (Cash back)', 'Rs. 2,100'],
        ['Total', 'Rs. 2,500'],
      ],
    ],
    [
      'an exchange with the rest kept as store credit',
      exchange(40000, 'store_credit'),
      [
        ['Used for exchange: INV-00043', 'Rs. 400'],
        ['Refund (Store credit)', 'Rs. 2,100'],
        ['Total', 'Rs. 2,500'],
      ],
    ],
  ])('%s: the last lines say where the value went', (_, over, rows) => {
    const { totals } = creditNote(returnView(over), false);
    expect(totals).toEqual(rows);
  });

  it.each([
    ['the new bill used it whole', exchange(250000, 'collected')],
    ['cash given back', exchange(40000, 'refunded')],
  ])('on the roll, an exchange (%s) wraps only its label: the amounts and the new bill number stay whole', (_, over) => {
    const { root } = creditNote(returnView({ ...over, exchangeInvoiceNo: 'INV-2612-00006' }), true);
    const totals = root.querySelectorAll('table')[2];
    for (const row of totals.querySelectorAll('tr')) {
      const [label, amount] = row.querySelectorAll('td');
      expect(label.style.whiteSpace).toBe('');
      expect(amount.style.whiteSpace).toBe('nowrap');
      expect(amount.style.textAlign).toBe('end');
    }
    const number = screen.getByText('INV-2612-00006');
    expect(number.style.whiteSpace).toBe('nowrap');
    expect(number.parentElement?.textContent).toBe('Used for exchange: INV-2612-00006');
  });
});
