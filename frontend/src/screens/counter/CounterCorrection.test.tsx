// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { InvoiceDraft, PaymentLine } from '../../bridge/bindings.gen';
import { callsOf, refusal } from '../../testing/fakeBridge';
import { invoiceView, returnView } from '../../testing/invoiceView';
import { lineFromProduct, newCart } from './cart';
import { filter, lineCount, mountCounter, oil, posContext, scan, type Counter, type MountOptions } from './counterTestKit';
import type { ExchangeHandOver } from '../../lib/exchangeHandOver';

const CASH = 1;
const CARD = 2;
const types = [...posContext().paymentTypes, { id: CARD, code: 'card', name: 'Card', isCash: false, isSystem: false, isActive: true }];

function storedDraft(payments: PaymentLine[]): InvoiceDraft {
  return { ...newCart('retail'), customerId: null, lines: [lineFromProduct(oil, 2000, false, null)], payments, notes: '' };
}

const stored41 = (creditPaisa = 0) => invoiceView({}, { id: 41, invoiceNo: 'INV-00041', creditPaisa });
const corrected = invoiceView({}, { id: 41, invoiceNo: 'INV-00041', totalPaisa: 900000, paidPaisa: 900000, changePaisa: 0 });

let counter: Counter;
const previews = () => callsOf(counter.invoke, 'preview_invoice');

function mount(options: MountOptions) {
  counter = mountCounter({ ...options, context: { paymentTypes: types, ...options.context } });
}

function mountCorrection(payments: PaymentLine[], creditPaisa = 0, handlers = {}) {
  mount({
    entry: { pathname: '/pos', search: '?edit=41' },
    handlers: {
      invoice_draft: () => storedDraft(payments),
      get_invoice: () => stored41(creditPaisa),
      edit_invoice: () => corrected,
      ...handlers,
    },
  });
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.__TDM_IPC__;
});

describe('counter: correcting a stored invoice', () => {
  it('opens the invoice as a bill priced as its correction, saves it with a reason under the same number', async () => {
    mountCorrection([{ paymentTypeId: CASH, amountPaisa: 900000, reference: '' }]);
    expect(await screen.findByRole('heading', { name: 'Correcting INV-00041' })).toBeTruthy();
    expect(document.activeElement).toBe(screen.getByTestId('item-search'));
    await waitFor(() => expect(previews().at(-1)).toMatchObject({ editingId: 41, draft: { lines: [{ variantId: 11, qtyMilli: 2000 }] } }));
    expect(screen.getByRole('button', { name: 'Hold (F8)' })).toHaveProperty('disabled', true);
    fireEvent.keyDown(window, { key: 'F8' });
    expect(callsOf(counter.invoke, 'hold_bill')).toHaveLength(0);

    await scan('F200');
    await waitFor(() => expect(lineCount()).toBe(2));
    expect(screen.getByTestId('save-invoice').textContent).toContain('Save correction');
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    await screen.findByRole('dialog', { name: 'Save the correction to INV-00041' });
    fireEvent.keyDown(screen.getByLabelText('Reason'), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('item-search')));
    expect(lineCount()).toBe(2);
    expect(callsOf(counter.invoke, 'edit_invoice')).toHaveLength(0);

    fireEvent.click(screen.getByTestId('save-invoice'));
    fireEvent.change(await screen.findByLabelText('Reason'), { target: { value: '  wrong filter  ' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save correction' }));
    expect(await screen.findByText('Invoice INV-00041 corrected.')).toBeTruthy();
    const [edit] = callsOf(counter.invoke, 'edit_invoice');
    expect(edit).toMatchObject({ id: 41, reason: 'wrong filter', draft: { payInFull: true, lines: [{ variantId: 11 }, { variantId: 22 }] } });
    expect(callsOf(counter.invoke, 'save_invoice')).toHaveLength(0);
    expect(screen.getByTestId('last-saved').textContent).toContain('Saved INV-00041');
    // Rs. 10,000 had been paid in cash; the corrected bill takes Rs. 9,000.
    expect(screen.getByTestId('last-saved').textContent).toContain('Give back Rs. 1,000');
    expect(lineCount()).toBe(0);
    expect(screen.getByRole('heading', { name: 'Point of sale' })).toBeTruthy();
    // The reason dialog closed: the focus is back in the item box for the next scan.
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('item-search')));

    await scan('A100');
    await waitFor(() => expect(previews().at(-1)).toMatchObject({ editingId: null, draft: { lines: [{ variantId: 11, qtyMilli: 1000 }] } }));
  });

  it.each([
    ['all in cash', [{ paymentTypeId: CASH, amountPaisa: 900000, reference: '' }], 0, null],
    [
      'partly by card',
      [
        { paymentTypeId: CASH, amountPaisa: 400000, reference: '' },
        { paymentTypeId: CARD, amountPaisa: 500000, reference: '4242' },
      ],
      0,
      'split',
    ],
    ['partly on account', [{ paymentTypeId: CASH, amountPaisa: 400000, reference: '' }], 500000, 'split'],
  ] as const)('an invoice paid %s opens in the matching payment mode', async (_, payments, creditPaisa, mode) => {
    mountCorrection([...payments], creditPaisa);
    await screen.findByRole('heading', { name: 'Correcting INV-00041' });
    await waitFor(() => expect(previews().at(-1)?.editingId).toBe(41));
    const sent = previews().at(-1)?.draft as InvoiceDraft;
    if (mode === null) {
      expect(sent).toMatchObject({ payInFull: true, payments: [], cashTenderedPaisa: null });
      expect(screen.getByLabelText(/Cash received/)).toBeTruthy();
    } else {
      expect(sent).toMatchObject({ payInFull: false, payments });
      expect(screen.queryByLabelText(/Cash received/)).toBeNull();
    }
  });

  it.each([
    ['more', 1_200_000, 'Collect Rs. 2,000'],
    ['the same', 1_000_000, null],
    ['on account', 0, 'Give back Rs. 10,000'],
  ])('a correction that takes %s than was paid says what to hand over', async (_, paidPaisa, words) => {
    mountCorrection([{ paymentTypeId: CASH, amountPaisa: 1_000_000, reference: '' }], 0, {
      edit_invoice: () => invoiceView({}, { id: 41, invoiceNo: 'INV-00041', paidPaisa, changePaisa: 0 }),
    });
    await waitFor(() => expect(lineCount()).toBe(1));
    fireEvent.click(screen.getByTestId('save-invoice'));
    fireEvent.change(await screen.findByLabelText('Reason'), { target: { value: 'typo' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save correction' }));
    const banner = await screen.findByTestId('last-saved');
    const handOver = banner.textContent?.match(/(Give back|Collect) Rs\. [\d,]+/)?.[0] ?? null;
    expect(handOver).toBe(words);
    expect(banner.textContent).not.toContain('Give change');
  });

  it('a refused correction stays in the reason dialog with the bill unchanged', async () => {
    mountCorrection([], 0, { edit_invoice: () => Promise.reject(refusal('invoice_has_returns', 'errors.invoiceHasReturns')) });
    await screen.findByRole('heading', { name: 'Correcting INV-00041' });
    await waitFor(() => expect(lineCount()).toBe(1));
    fireEvent.click(screen.getByTestId('save-invoice'));
    fireEvent.change(await screen.findByLabelText('Reason'), { target: { value: 'typo' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save correction' }));
    expect(await screen.findByText('This invoice has returns, so it can no longer be corrected or deleted.')).toBeTruthy();
    expect(screen.getByRole('dialog')).toBeTruthy();
    // The dialog hides the page from role queries: read the bill behind it directly.
    expect(document.querySelectorAll('[data-testid="pos-lines"] tbody tr')).toHaveLength(1);
    expect(document.querySelector('h1')?.textContent).toBe('Correcting INV-00041');
  });

  it.each(['?edit=0', '?edit=abc', '?edit=-4', '?edit=1.5'])('"%s" gives a normal new bill', async (search) => {
    mount({ entry: { pathname: '/pos', search } });
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('item-search')));
    expect(screen.getByRole('heading', { name: 'Point of sale' })).toBeTruthy();
    expect(callsOf(counter.invoke, 'invoice_draft')).toHaveLength(0);
  });

  it('an invoice that cannot be loaded leaves a new bill and says why', async () => {
    mount({
      entry: { pathname: '/pos', search: '?edit=41' },
      handlers: { invoice_draft: () => Promise.reject(refusal('not_found', 'errors.notFound')), get_invoice: () => stored41() },
    });
    await screen.findByRole('alert');
    expect(screen.getByRole('heading', { name: 'Point of sale' })).toBeTruthy();
    expect(lineCount()).toBe(0);
  });
});

describe('counter: the new bill of an exchange', () => {
  const handOver: ExchangeHandOver = {
    invoiceId: 12,
    invoiceNo: 'INV-00012',
    customerId: null,
    lines: [{ invoiceItemId: 3, qtyMilli: 1000, restock: true }],
    reason: 'wrong size',
    valuePaisa: 250000,
  };
  const done = {
    id: 1,
    creditNote: returnView(),
    invoice: invoiceView({}, { id: 50, invoiceNo: 'INV-00050', changePaisa: 0 }),
    differencePaisa: 0,
    settlement: 'refunded',
  };

  it('pays with the goods back, saves as an exchange and prints the credit note and the invoice', async () => {
    mount({ entry: { pathname: '/pos', state: { exchange: handOver } }, handlers: { exchange: () => done } });
    expect(await screen.findByRole('heading', { name: 'Exchange for INV-00012' })).toBeTruthy();
    expect(screen.getByTestId('exchange-panel').textContent).toContain('Goods back from INV-00012');
    await scan('F200');
    await waitFor(() => expect(previews().at(-1)?.draft).toMatchObject({ exchangeCreditPaisa: 250000, lines: [{ variantId: filter.variantId }] }));
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    await screen.findByTestId('last-saved');
    const [sent] = callsOf(counter.invoke, 'exchange');
    expect(sent.input).toMatchObject({
      invoiceId: 12,
      lines: handOver.lines,
      reason: 'wrong size',
      settlement: 'refunded',
      draft: { exchangeCreditPaisa: 250000 },
    });
    expect(callsOf(counter.invoke, 'save_invoice')).toHaveLength(0);
    await waitFor(() => expect(counter.print).toHaveBeenCalledTimes(2));
    expect(screen.getByTestId('last-saved').textContent).toContain('INV-00050');
    expect(screen.getByRole('heading', { name: 'Point of sale' })).toBeTruthy();
    await act(async () => scan('F200'));
    await waitFor(() => expect((previews().at(-1)?.draft as InvoiceDraft).exchangeCreditPaisa).toBe(0));
  });

  it.each([
    ['refunded', 'Give back Rs. 590'],
    ['store_credit', 'Kept as store credit Rs. 590'],
    ['collected', null],
  ])('an exchange settled as %s says what the customer gets back', async (settlement, words) => {
    const settled = { ...done, differencePaisa: settlement === 'collected' ? 11000 : -59000, settlement };
    mount({ entry: { pathname: '/pos', state: { exchange: handOver } }, handlers: { exchange: () => settled } });
    await screen.findByRole('heading', { name: 'Exchange for INV-00012' });
    await scan('F200');
    await waitFor(() => expect(previews().at(-1)?.draft).toMatchObject({ exchangeCreditPaisa: 250000 }));
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    const banner = (await screen.findByTestId('last-saved')).textContent ?? '';
    if (words) expect(banner).toContain(words);
    else expect(banner).not.toMatch(/Give back|store credit/);
  });

  it('clearing the bill leaves the exchange without writing anything', async () => {
    mount({ entry: { pathname: '/pos', state: { exchange: handOver } } });
    await screen.findByRole('heading', { name: 'Exchange for INV-00012' });
    fireEvent.click(screen.getByRole('button', { name: 'Clear (Esc)' }));
    expect(screen.getByRole('heading', { name: 'Point of sale' })).toBeTruthy();
    expect(screen.queryByTestId('exchange-panel')).toBeNull();
    expect(callsOf(counter.invoke, 'exchange')).toHaveLength(0);
  });
});

describe('counter: billing a job card', () => {
  it("takes the job card's bill, names the job in the title and saves it as a sale that closes the job", async () => {
    const fromJob = { ...storedDraft([]), jobCardId: 5, notes: 'JC-0005', customerId: null };
    mount({ entry: { pathname: '/pos', search: '?job=5' }, handlers: { job_card_draft: () => fromJob } });
    expect(await screen.findByRole('heading', { name: 'Bill for job JC-0005' })).toBeTruthy();
    await waitFor(() =>
      expect(previews().at(-1)?.draft).toMatchObject({ jobCardId: 5, payInFull: true, lines: [{ variantId: 11, qtyMilli: 2000 }] }),
    );
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    await screen.findByTestId('last-saved');
    expect(callsOf(counter.invoke, 'save_invoice')[0].draft).toMatchObject({ jobCardId: 5 });
    expect(screen.getByRole('heading', { name: 'Point of sale' })).toBeTruthy();
  });

  it('a job card that cannot be billed leaves a new bill with the reason', async () => {
    mount({
      entry: { pathname: '/pos', search: '?job=5' },
      handlers: { job_card_draft: () => Promise.reject(refusal('not_found', 'errors.notFound')) },
    });
    expect((await screen.findByRole('alert')).textContent).not.toBe('');
    expect(screen.getByRole('heading', { name: 'Point of sale' })).toBeTruthy();
  });
});
