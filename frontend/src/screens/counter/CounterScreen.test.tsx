// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { DraftLine, InvoiceDraft, InvoiceSettings, InvoiceView } from '../../bridge/bindings.gen';
import { callsOf, refusal, type Handlers } from '../../testing/fakeBridge';
import { printoutOf } from '../../print/printTestKit';
import { lineFromProduct, newCart } from './cart';
import { filter, lineCount, mountCounter, nativePreview, saved, scan, type Counter } from './counterTestKit';
import { heldPayload } from './heldBill';

let invoke: Counter['invoke'];
let print: Counter['print'];

function mount(handlers: Handlers = {}, settings: Partial<InvoiceSettings> = {}) {
  ({ invoke, print } = mountCounter({ handlers, settings }));
}

const previews = () => callsOf(invoke, 'preview_invoice').map((a) => a.draft as InvoiceDraft);

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.__TDM_IPC__;
});

describe('counter: adding items and pricing', () => {
  it('puts the focus in the item box; a scan and "3*code" add lines priced only by the native preview', async () => {
    mount();
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('item-search')));
    await scan('8964000100011');
    await scan('3*F200');
    await waitFor(() => expect(previews().at(-1)?.lines).toHaveLength(2));
    await waitFor(() => expect(screen.getAllByTestId('line-amount')).toHaveLength(2));
    expect(screen.getByTestId('pos-total').textContent).toContain('7,777');
    const last = previews().at(-1) as InvoiceDraft;
    expect(last.lines.map((l: DraftLine) => [l.variantId, l.qtyMilli])).toEqual([
      [11, 1000],
      [22, 3000],
    ]);
    expect(last.payInFull).toBe(true);
    await waitFor(() =>
      expect(screen.getAllByTestId('line-amount').map((c) => c.textContent)).toEqual([
        expect.stringContaining('1,111'),
        expect.stringContaining('1,111'),
      ]),
    );
  });

  it('sends one preview for a quantity and a price typed within the pause', async () => {
    mount();
    await scan('A100');
    await waitFor(() => expect(previews()).toHaveLength(1));
    fireEvent.change(screen.getByLabelText('Qty, Engine oil 4L'), { target: { value: '2' } });
    fireEvent.change(screen.getByLabelText('Price'), { target: { value: '400' } });
    // The first preview that carries both changes is the second one sent: none went for the quantity alone.
    await waitFor(() => expect(previews().at(-1)?.lines[0]).toMatchObject({ qtyMilli: 2000, unitPricePaisa: 40000 }));
    expect(previews()).toHaveLength(2);
  });

  it.each([
    ['0', 1000],
    ['', 1000],
    ['1.5', 1000],
    ['-1', -1000],
  ])('a quantity typed as "%s" leaves the line at %i', async (typed, expected) => {
    mount();
    await scan('A100');
    await waitFor(() => expect(previews()).toHaveLength(1));
    const qty = screen.getByLabelText('Qty, Engine oil 4L');
    fireEvent.change(qty, { target: { value: typed } });
    await waitFor(() => expect(previews().at(-1)?.lines[0].qtyMilli).toBe(expected));
    expect(qty.getAttribute('aria-invalid')).toBe(String(expected === 1000));
  });
  it('a refused preview shows the refusal beside the last figures the native side gave', async () => {
    mount(
      {
        preview_invoice: (args) => {
          const draft = args.draft as InvoiceDraft;
          return draft.lines[0].lineDiscountPaisa > 0 ? Promise.reject(refusal('validation', 'errors.discountOverLimit')) : nativePreview(draft);
        },
      },
      { itemizedDiscounts: true },
    );
    await scan('A100');
    await waitFor(() => expect(screen.getByTestId('pos-total').textContent).toContain('7,777'));
    fireEvent.change(screen.getByLabelText('Discount, Engine oil 4L'), { target: { value: '60' } });
    expect(await screen.findByText('This discount is more than you are allowed to give. Ask the owner.')).toBeTruthy();
    expect(screen.getByTestId('pos-total').textContent).toContain('7,777');
    expect(screen.getByText('Engine oil 4L')).toBeTruthy();
  });
});

describe('counter: saving', () => {
  it('saves once however fast Ctrl+Enter comes, prints on the shop paper and starts the next sale in the item box', async () => {
    let answer: (v: InvoiceView) => void = () => undefined;
    mount({ save_invoice: () => new Promise((resolve) => (answer = resolve)) });
    await scan('A100');
    await waitFor(() => expect(lineCount()).toBe(1));
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    fireEvent.click(screen.getByTestId('save-invoice'));
    await act(async () => answer(saved));
    expect(callsOf(invoke, 'save_invoice')).toHaveLength(1);
    expect((await screen.findByTestId('last-saved')).textContent).toContain('Saved INV-00041');
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    expect((await printoutOf(print.mock.calls[0]))[1]).toBe('a5');
    expect(lineCount()).toBe(0);
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('item-search')));

    fireEvent.keyDown(window, { key: 'p', ctrlKey: true });
    await waitFor(() => expect(print).toHaveBeenCalledTimes(2));
  });

  it('keeps the bill and shows the error when the save fails; Ctrl+P before any save prints nothing and says so', async () => {
    mount({ save_invoice: () => Promise.reject(refusal('out_of_stock', 'errors.outOfStock')) });
    await screen.findByTestId('item-search');
    fireEvent.keyDown(window, { key: 'p', ctrlKey: true });
    expect((await screen.findByRole('alert')).textContent).toBe(
      'No bill has been saved here yet: Ctrl+P reprints the last bill saved on this counter.',
    );
    await scan('A100');
    await waitFor(() => expect(lineCount()).toBe(1));
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    expect(await screen.findByText(/Not enough stock\. Receive stock first/)).toBeTruthy();
    expect(lineCount()).toBe(1);
    expect(print).not.toHaveBeenCalled();
  });

  it('Ctrl+P over the customer picker a workshop opens after a sale reprints the bill, not the page', async () => {
    const picker = () => <div role="dialog" aria-label="Find customer" />;
    ({ invoke, print } = mountCounter({ status: { layout: 'service' }, settings: { autoPrint: false }, picker }));
    await scan('A100');
    await waitFor(() => expect(lineCount()).toBe(1));
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    await screen.findByTestId('last-saved');
    await screen.findByRole('dialog', { name: 'Find customer' });
    expect(print).not.toHaveBeenCalled();

    const pagePrintLeft = fireEvent.keyDown(window, { key: 'p', ctrlKey: true });
    expect(pagePrintLeft).toBe(false);
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    expect((await printoutOf(print.mock.calls[0]))[1]).toBe('a5');
    // The dialog's other keys stay its own.
    fireEvent.keyDown(window, { key: 'F8' });
    expect(callsOf(invoke, 'hold_bill')).toHaveLength(0);
  });

  it('does not print by itself when automatic printing is off', async () => {
    mount({}, { autoPrint: false });
    await scan('A100');
    await waitFor(() => expect(lineCount()).toBe(1));
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    await screen.findByTestId('last-saved');
    expect(print).not.toHaveBeenCalled();
  });
});

describe('counter: clearing and held bills', () => {
  it('Esc arms, a change disarms, Esc Esc clears; Esc on an empty bill does nothing', async () => {
    mount();
    await screen.findByTestId('item-search');
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(screen.queryByText('Press Esc again to clear this bill.')).toBeNull();
    await scan('A100');
    await waitFor(() => expect(lineCount()).toBe(1));
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(screen.getByText('Press Esc again to clear this bill.')).toBeTruthy();
    await scan('F200');
    await waitFor(() => expect(lineCount()).toBe(2));
    expect(screen.queryByText('Press Esc again to clear this bill.')).toBeNull();
    fireEvent.keyDown(document.body, { key: 'Escape' });
    fireEvent.keyDown(document.body, { key: 'Escape' });
    expect(lineCount()).toBe(0);
  });

  it('F8 holds the bill and clears it; an empty bill is not held', async () => {
    mount();
    await screen.findByTestId('item-search');
    fireEvent.keyDown(window, { key: 'F8' });
    await scan('A100');
    await waitFor(() => expect(lineCount()).toBe(1));
    fireEvent.keyDown(window, { key: 'F8' });
    await screen.findByText('“Bill with 1 item” is on hold.');
    const [held] = callsOf(invoke, 'hold_bill');
    expect(callsOf(invoke, 'hold_bill')).toHaveLength(1);
    expect(JSON.parse(held.payload as string).draft.lines[0]).toMatchObject({ variantId: 11, qtyMilli: 1000 });
    expect(lineCount()).toBe(0);
  });

  it('a held bill comes back onto the counter; one whose stored data cannot be read leaves the current bill', async () => {
    const good = { ...newCart('retail'), lines: [lineFromProduct(filter, 2000, false, null)] };
    const bills = [
      { id: 1, label: 'Broken', payloadJson: '{not json', createdAt: '2026-10-09T08:00:00Z', createdByName: null },
      { id: 2, label: 'Sara', payloadJson: heldPayload(good, null, 500000), createdAt: '2026-10-09T08:05:00Z', createdByName: 'Imran' },
    ];
    mount({
      list_held: () => bills,
      take_held: (args) => {
        const bill = bills.find((b) => b.id === args.id);
        if (!bill) throw refusal('not_found', 'errors.notFound');
        return bill;
      },
    });
    await scan('A100');
    // The preview follows the line after a pause; wait for it so the check below sees the bill kept, not one not yet sent.
    await waitFor(() => expect(previews().at(-1)?.lines[0].variantId).toBe(11));

    fireEvent.click(screen.getByRole('button', { name: 'Held bills' }));
    fireEvent.click(await screen.findByRole('button', { name: /Broken/ }));
    expect(await screen.findByText('The held bill “Broken” could not be read. The bill on the counter is kept.')).toBeTruthy();
    expect(previews().at(-1)?.lines[0].variantId).toBe(11);

    fireEvent.click(screen.getByRole('button', { name: /Sara/ }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() =>
      expect(
        previews()
          .at(-1)
          ?.lines.map((l) => [l.variantId, l.qtyMilli]),
      ).toEqual([[22, 2000]]),
    );
    expect(previews().at(-1)?.cashTenderedPaisa).toBe(500000);
  });
});
