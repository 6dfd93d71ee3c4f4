// @vitest-environment jsdom
import { cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import { shopView } from '../testing/printSettings';
import { cashDayRecord, cashMoveRecord, cashSummaryRecord, dayCloseRecord } from '../testing/cashDay';
import { CashReportPrint } from './CashReportPrint';
import { DebitNotePrint } from './DebitNotePrint';
import { PaymentReceiptPrint } from './PaymentReceiptPrint';
import type { CashDay, PaymentReceipt, SupplierReturnView } from './receiptRecords';
import { ReceiptHeader } from './ReceiptHeader';

afterEach(cleanup);

/** Each row of the receipt tables in a layout as [label, value]. */
function rowsOf(root: HTMLElement): string[][] {
  return [...root.querySelectorAll('table.receipt tr')].map((tr) => [...tr.children].map((td) => td.textContent ?? ''));
}

const receipt = (over: Partial<PaymentReceipt> = {}): PaymentReceipt => ({
  id: 42,
  kind: 'receipt',
  businessDate: '2026-10-09',
  createdAt: '2026-10-09T08:15:00.000Z',
  customerName: 'Bilal Ahmed',
  customerPhone: '0321-7654321',
  amountPaisa: 250000,
  paymentType: 'Bank transfer',
  reference: 'TRX-778',
  note: 'October bill',
  balanceAfterPaisa: 120000,
  receivedBy: 'Imran Khan',
  ...over,
});

describe('ReceiptHeader', () => {
  // legend: address, city, phone, lines under the shop name
  it.each([
    ['12 Ferozepur Road', 'Lahore', '0300-1234567', ['12 Ferozepur Road, Lahore', '0300-1234567']],
    ['12 Ferozepur Road', '', '', ['12 Ferozepur Road']],
    ['', 'Lahore', '0300-1234567', ['0300-1234567']],
    ['', 'Lahore', '', []],
  ])('address %j, city %j, phone %j', (address, city, phone, lines) => {
    const { container } = render(<ReceiptHeader shop={shopView({ address, city, phone })} title="Debit note" />);
    const texts = [...container.firstElementChild!.children].map((el) => el.textContent);
    expect(texts).toEqual(['Ali Autos', ...lines, 'Debit note']);
  });
});

describe('PaymentReceiptPrint', () => {
  it('prints the receipt rows in order, amount and balance bold', () => {
    render(<PaymentReceiptPrint receipt={receipt()} shop={shopView()} />);
    const root = screen.getByTestId('payment-receipt-print');
    expect(within(root).getByText('Payment receipt')).toBeTruthy();
    expect(rowsOf(root)).toEqual([
      ['Receipt no.', 'R-42'],
      ['Date', '09-10-2026 13:15'],
      ['Customer', 'Bilal Ahmed'],
      ['Phone', '0321-7654321'],
      ['Amount', 'Rs. 2,500'],
      ['Payment type', 'Bank transfer TRX-778'],
      ['Notes', 'October bill'],
      ['Balance now', 'Rs. 1,200'],
      ['Received by', 'Imran Khan'],
    ]);
    const bold = [...root.querySelectorAll('tr')].filter((tr) => tr.style.fontWeight === 'bold');
    expect(bold.map((tr) => tr.firstElementChild?.textContent)).toEqual(['Amount', 'Balance now']);
    expect(root.lastElementChild?.textContent).toBe('Thank you for your visit!');
  });

  it('titles a refund, and drops an empty note and an empty reference', () => {
    render(<PaymentReceiptPrint receipt={receipt({ kind: 'refund', note: '', reference: '' })} shop={shopView()} />);
    const root = screen.getByTestId('payment-receipt-print');
    expect(within(root).getByText('Refund receipt')).toBeTruthy();
    const rows = rowsOf(root);
    expect(rows.map(([label]) => label)).not.toContain('Notes');
    expect(rows).toContainEqual(['Payment type', 'Bank transfer']);
  });
});

describe('DebitNotePrint', () => {
  const ret: SupplierReturnView = {
    id: 7,
    returnNo: 'DN-2610-00007',
    supplier: 'Shell Lubricants',
    businessDate: '2026-10-09',
    totalPaisa: 1_610_000,
    reason: 'Leaking cans',
    items: [
      { name: 'Helix 5W-30 4L', qtyMilli: 2000, unitCostPaisa: 800_000, totalPaisa: 1_600_000, batchNo: 'B-17', serial: null },
      { name: 'Oil filter', qtyMilli: 1500, unitCostPaisa: 5_000, totalPaisa: 7_500, batchNo: null, serial: 'SN-0091' },
    ],
  };

  it('prints the return, its items with batch and serial, and the total', () => {
    render(<DebitNotePrint ret={ret} shop={shopView()} />);
    const root = screen.getByTestId('debit-note-print');
    expect(within(root).getByText('Debit note')).toBeTruthy();
    expect(rowsOf(root)).toEqual([
      ['No.', 'DN-2610-00007'],
      ['Date', '09-10-2026'],
      ['Supplier', 'Shell Lubricants'],
      ['Reason', 'Leaking cans'],
      ['Total', 'Rs. 16,100'],
    ]);
    const items = root.querySelector('table:not(.receipt)')!;
    expect([...items.querySelectorAll('th')].map((th) => th.textContent)).toEqual(['Item', 'Qty', 'Rate', 'Amount']);
    const cells = [...items.querySelectorAll('tbody tr')].map((tr) => [...tr.children].map((td) => td.textContent));
    expect(cells).toEqual([
      ['Helix 5W-30 4L (B-17)', '2', 'Rs. 8,000', 'Rs. 16,000'],
      ['Oil filterSN-0091', '1.5', 'Rs. 50', 'Rs. 75'],
    ]);
    expect(within(root).getByText('SN-0091').style.fontFamily).toBe('monospace');
  });
});

describe('CashReportPrint', () => {
  const day = (close: CashDay['close']): CashDay =>
    cashDayRecord({
      summary: cashSummaryRecord({
        openingPaisa: 500_000,
        lines: [
          { kind: 'sales', amountPaisa: 1_250_000, count: 14 },
          { kind: 'receipts', amountPaisa: 0, count: 0 },
          { kind: 'expenses', amountPaisa: -80_000, count: 2 },
          { kind: 'to_owner', amountPaisa: 0, count: 1 },
        ],
        expectedPaisa: 1_670_000,
        nonCash: [{ paymentType: 'JazzCash', amountPaisa: 300_000 }],
      }),
      movements: [
        cashMoveRecord({ at: '2026-10-09T05:05:00.000Z', kind: 'sales', reference: 'INV-00012', party: 'Bilal Ahmed', amountPaisa: 450_000 }),
        cashMoveRecord({ at: '2026-10-09T06:40:00.000Z', kind: 'expenses', reference: '', party: 'Tea', amountPaisa: -30_000 }),
      ],
      close,
    });

  it('an open day: cash lines other than 0, expected cash, no count and no notes', () => {
    render(<CashReportPrint day={day(null)} shop={shopView()} />);
    const root = screen.getByTestId('cash-report-print');
    expect(within(root).getByText('Cash report 09-10-2026')).toBeTruthy();
    expect(rowsOf(root)).toEqual([
      ['Opening cash', 'Rs. 5,000'],
      ['Cash sales (14)', 'Rs. 12,500'],
      ['Expenses (2)', 'Rs. -800'],
      ['Expected cash', 'Rs. 16,700'],
      ['JazzCash', 'Rs. 3,000'],
    ]);
    expect(within(root).queryByText('Counted')).toBeNull();
    expect(within(root).queryByText('Notes counted')).toBeNull();
    expect(within(root).getByText('Not cash (for information)').style.fontWeight).toBe('bold');
    const moves = root.querySelector('table:not(.receipt)')!;
    expect([...moves.querySelectorAll('tr')].map((tr) => [...tr.children].map((td) => td.textContent))).toEqual([
      ['10:05', 'Cash sales', 'INV-00012 · Bilal Ahmed', 'Rs. 4,500'],
      ['11:40', 'Expenses', 'Tea', 'Rs. -300'],
    ]);
  });

  it('a closed or reopened day adds the count, the difference and the notes counted above 0', () => {
    for (const status of ['closed', 'reopened'] as const) {
      render(
        <CashReportPrint
          day={day(
            dayCloseRecord({
              status,
              expectedPaisa: 1_670_000,
              countedPaisa: 1_660_000,
              differencePaisa: -10_000,
              denominations: [
                { valuePaisa: 500_000, count: 3 },
                { valuePaisa: 100_000, count: 0 },
                { valuePaisa: 10_000, count: 16 },
              ],
            }),
          )}
          shop={shopView()}
        />,
      );
      const root = screen.getByTestId('cash-report-print');
      const rows = rowsOf(root);
      expect(rows.slice(3, 6)).toEqual([
        ['Expected cash', 'Rs. 16,700'],
        ['Counted', 'Rs. 16,600'],
        ['Difference', 'Rs. -100'],
      ]);
      expect(rows.slice(7)).toEqual([
        ['Rs. 5,000 × 3', 'Rs. 15,000'],
        ['Rs. 100 × 16', 'Rs. 1,600'],
      ]);
      const bold = [...root.querySelectorAll('tr')].filter((tr) => tr.style.fontWeight === 'bold');
      expect(bold.map((tr) => tr.firstElementChild?.textContent)).toEqual(['Expected cash', 'Counted', 'Difference']);
      cleanup();
    }
  });
});
