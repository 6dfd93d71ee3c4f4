// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi, type Mock } from 'vitest';

import '../../i18n/i18n';
import { StatusContext } from '../../app/StatusContext';
import type { DraftLine, InvoiceDraft, InvoicePreview, InvoiceSettings, PosContext } from '../../bridge/bindings.gen';
import { PrintContext, type PrintFunction } from '../../print/PrintContext';
import { callsOf, installBridge, noPermissions, refusal, renderWithCache, statusRecord, type Handler } from '../../testing/fakeBridge';
import { invoiceView } from '../../testing/invoiceView';
import { invoiceSettingsRecord, shopView } from '../../testing/printSettings';
import { productRow } from '../../testing/productRow';
import { CounterScreen } from './CounterScreen';
import { heldPayload } from './heldBill';
import { lineFromProduct, newCart } from './cart';

const oil = productRow({ variantId: 11, name: 'Engine oil 4L', code: 'A100', barcode: '8964000100011', retailPricePaisa: 450000 });
const filter = productRow({ id: 2, variantId: 22, name: 'Oil filter', code: 'F200', barcode: '8964000200022', retailPricePaisa: 90000 });

/** The native side's own figure: deliberately not quantity × price, so a page that priced itself would show. */
const NATIVE_TOTAL = 777_700;

function nativePreview(draft: InvoiceDraft): InvoicePreview {
  const rows = [oil, filter];
  return {
    lines: draft.lines.map((line) => {
      const row = rows.find((r) => r.variantId === line.variantId);
      return {
        description: row?.name ?? '?',
        name2: '',
        code: row?.code ?? '',
        unitCode: 'pc',
        isFractional: false,
        baseUnitCode: 'pc',
        baseQtyMilli: line.qtyMilli,
        units: [],
        unitPricePaisa: line.unitPricePaisa,
        stockMilli: 5000,
        serialized: false,
        batched: false,
        tyre: false,
      };
    }),
    totals: {
      lines: draft.lines.map(() => ({
        chargedPricePaisa: 1,
        grossPaisa: 1,
        itemizedDiscountPaisa: 0,
        lineDiscountPaisa: 0,
        lineTotalPaisa: 111_100,
        taxPaisa: 0,
      })),
      grossPaisa: NATIVE_TOTAL,
      itemizedDiscountPaisa: 0,
      lineDiscountPaisa: 0,
      subtotalPaisa: NATIVE_TOTAL,
      invoiceDiscountPaisa: 0,
      couponDiscountPaisa: 0,
      loyaltyDiscountPaisa: 0,
      serviceChargesPaisa: 0,
      serviceChargesTaxPaisa: 0,
      shippingPaisa: 0,
      taxablePaisa: NATIVE_TOTAL,
      taxPaisa: 0,
      taxInclusive: false,
      roundOffPaisa: 0,
      totalPaisa: NATIVE_TOTAL,
      userDiscountPaisa: 0,
    },
    payments: { paidPaisa: NATIVE_TOTAL, creditPaisa: 0, cashPaisa: NATIVE_TOTAL, changePaisa: 0 },
    previousBalancePaisa: 0,
    balanceAfterPaisa: 0,
    warnings: [],
    nextDueKm: null,
    expectedVisitDate: null,
    loyaltyPointsEarned: 0,
    loyaltyPointsAvailable: null,
    exchangeUsedPaisa: 0,
    exchangeLeftPaisa: 0,
  };
}

function posContext(settings: Partial<InvoiceSettings> = {}): PosContext {
  return {
    today: '2026-10-09',
    settings: invoiceSettingsRecord({ autoPrint: true, pageSize: 'a5', priceEditMode: 'editable', ...settings }),
    additionalTextCaption: '',
    paymentTypes: [{ id: 1, code: 'cash', name: 'Cash', isCash: true, isSystem: true, isActive: true }],
    freeServices: [],
    staff: [],
    gstRateBp: 1800,
    permissions: noPermissions,
  };
}

const saved = invoiceView({}, { id: 41, invoiceNo: 'INV-00041', totalPaisa: NATIVE_TOTAL, changePaisa: 0 });

let invoke: ReturnType<typeof installBridge>;
let print: Mock<PrintFunction>;

function mount(handlers: Record<string, Handler> = {}, settings: Partial<InvoiceSettings> = {}) {
  invoke = installBridge({
    pos_context: () => posContext(settings),
    search_products: (args) => {
      const q = String((args.filter as { q: string }).q).toLowerCase();
      const rows = [oil, filter].filter((r) => r.barcode === q || r.code.toLowerCase() === q || r.name.toLowerCase().includes(q));
      return { rows, total: rows.length };
    },
    resolve_scale: () => null,
    preview_invoice: (args) => nativePreview(args.draft as InvoiceDraft),
    save_invoice: () => saved,
    hold_bill: () => [],
    list_held: () => [],
    shop_profile: () => shopView(),
    invoice_settings: () => invoiceSettingsRecord({ pageSize: 'a5' }),
    ...handlers,
  });
  print = vi.fn<PrintFunction>(() => Promise.resolve());
  return renderWithCache(
    <StatusContext.Provider value={statusRecord({ layout: 'retail', modules: [] })}>
      <PrintContext.Provider value={print}>
        <MemoryRouter>
          <CounterScreen />
        </MemoryRouter>
      </PrintContext.Provider>
    </StatusContext.Provider>,
  );
}

async function scan(code: string) {
  const box = await screen.findByTestId('item-search');
  fireEvent.change(box, { target: { value: code } });
  fireEvent.keyDown(box, { key: 'Enter' });
}

const lineCount = () => within(screen.getByTestId('pos-lines')).queryAllByRole('row').length - 1;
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
    await waitFor(() => expect(screen.getAllByTestId('line-amount').map((c) => c.textContent)).toEqual([expect.stringContaining('1,111'), expect.stringContaining('1,111')]));
  });

  it('sends one preview for a quantity and a price typed within the pause', async () => {
    mount();
    await scan('A100');
    await waitFor(() => expect(previews()).toHaveLength(1));
    fireEvent.change(screen.getByLabelText('Qty'), { target: { value: '2' } });
    fireEvent.change(screen.getByLabelText('Price'), { target: { value: '400' } });
    await waitFor(() => expect(previews()).toHaveLength(2));
    await new Promise((r) => setTimeout(r, 300));
    expect(previews()).toHaveLength(2);
    expect(previews()[1].lines[0]).toMatchObject({ qtyMilli: 2000, unitPricePaisa: 40000 });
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
    const qty = screen.getByLabelText('Qty');
    fireEvent.change(qty, { target: { value: typed } });
    await waitFor(() => expect(previews().at(-1)?.lines[0].qtyMilli).toBe(expected));
    expect(qty.getAttribute('aria-invalid')).toBe(String(expected === 1000));
  });
});

describe('counter: saving', () => {
  it('saves once however fast Ctrl+Enter comes, prints on the shop paper and starts the next sale in the item box', async () => {
    let answer: (v: unknown) => void = () => undefined;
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
    expect(print.mock.calls[0][1]).toBe('a5');
    expect(lineCount()).toBe(0);
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('item-search')));

    fireEvent.keyDown(window, { key: 'p', ctrlKey: true });
    await waitFor(() => expect(print).toHaveBeenCalledTimes(2));
  });

  it('keeps the bill and shows the error when the save fails; Ctrl+P before any save prints nothing', async () => {
    mount({ save_invoice: () => Promise.reject(refusal('out_of_stock', 'errors.outOfStock')) });
    fireEvent.keyDown(window, { key: 'p', ctrlKey: true });
    await scan('A100');
    await waitFor(() => expect(lineCount()).toBe(1));
    fireEvent.keyDown(window, { key: 'Enter', ctrlKey: true });
    expect(await screen.findByText(/Not enough stock\. Receive stock first/)).toBeTruthy();
    expect(lineCount()).toBe(1);
    expect(print).not.toHaveBeenCalled();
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
    mount({ list_held: () => bills, take_held: (args) => bills.find((b) => b.id === args.id) });
    await scan('A100');
    await waitFor(() => expect(lineCount()).toBe(1));

    fireEvent.click(screen.getByRole('button', { name: 'Held bills' }));
    fireEvent.click(await screen.findByRole('button', { name: /Broken/ }));
    expect(await screen.findByText('The held bill “Broken” could not be read. The bill on the counter is kept.')).toBeTruthy();
    expect(previews().at(-1)?.lines[0].variantId).toBe(11);

    fireEvent.click(screen.getByRole('button', { name: /Sara/ }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(previews().at(-1)?.lines.map((l) => [l.variantId, l.qtyMilli])).toEqual([[22, 2000]]));
    expect(previews().at(-1)?.cashTenderedPaisa).toBe(500000);
  });
});
