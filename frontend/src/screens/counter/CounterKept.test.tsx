// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Link, MemoryRouter, Route, Routes } from 'react-router-dom';

import '../../i18n/i18n';
import { StatusContext } from '../../app/StatusContext';
import type { InvoiceDraft } from '../../bridge/bindings.gen';
import { PrintContext } from '../../print/PrintContext';
import { callsOf, installBridge, renderWithCache, statusRecord } from '../../testing/fakeBridge';
import { invoiceSettingsRecord, shopView } from '../../testing/printSettings';
import { BillKeeperProvider } from './BillKeeperProvider';
import { CounterScreen } from './CounterScreen';
import { filter, nativePreview, oil, posContext, saved, scan } from './counterTestKit';
import { forgetStoredBill, readStoredBill } from './keptBill';

let invoke: ReturnType<typeof installBridge>;

/** The counter and one other screen under the shell's keeper, for `userId`, opened at `path`. */
function mountShell(userId: number, path = '/pos') {
  invoke = installBridge({
    pos_context: () => posContext(),
    search_products: (args) => {
      const q = String((args.filter as { q: string }).q).toLowerCase();
      const rows = [oil, filter].filter((r) => r.barcode === q || r.code.toLowerCase() === q);
      return { rows, total: rows.length };
    },
    resolve_scale: () => null,
    preview_invoice: (args) => nativePreview(args.draft as InvoiceDraft),
    save_invoice: () => saved,
    shop_profile: () => shopView(),
    invoice_settings: () => invoiceSettingsRecord({ pageSize: 'a5' }),
  });
  return renderWithCache(
    <StatusContext.Provider value={statusRecord({ layout: 'retail', modules: ['gst'] })}>
      <PrintContext.Provider value={vi.fn(() => Promise.resolve())}>
        <BillKeeperProvider userId={userId}>
          <MemoryRouter initialEntries={[path]}>
            <Link to="/pos">POS</Link>
            <Link to="/customers">Customers</Link>
            <Routes>
              <Route path="/pos" element={<CounterScreen />} />
              <Route path="/customers" element={<h1>Customers screen</h1>} />
            </Routes>
          </MemoryRouter>
        </BillKeeperProvider>
      </PrintContext.Provider>
    </StatusContext.Provider>,
  );
}

const lastDraft = () => callsOf(invoke, 'preview_invoice').at(-1)?.draft as InvoiceDraft | undefined;

/** A bill with two lines, a bill discount of Rs. 500 and the tax invoice on; answers its last preview. */
async function typeBill(): Promise<InvoiceDraft> {
  await scan('A100');
  await scan('3*F200');
  await waitFor(() => expect(lastDraft()?.lines).toHaveLength(2));
  fireEvent.change(screen.getByLabelText('Discount type'), { target: { value: 'amount' } });
  fireEvent.change(document.getElementById('inv-disc') as HTMLInputElement, { target: { value: '500' } });
  fireEvent.click(screen.getByRole('checkbox', { name: /invoice/ }));
  fireEvent.change(screen.getByLabelText(/Cash received/), { target: { value: '9000' } });
  await waitFor(() =>
    expect(lastDraft()).toMatchObject({ gstInvoice: true, invoiceDiscountKind: 'amount', invoiceDiscountValue: 50_000, cashTenderedPaisa: 900_000 }),
  );
  return lastDraft() as InvoiceDraft;
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  forgetStoredBill();
  delete window.__TDM_IPC__;
});

describe('the bill on the counter while the cashier is elsewhere', () => {
  it('comes back whole after a visit to another screen, and a cleared bill stays cleared', async () => {
    mountShell(1);
    const typed = await typeBill();
    fireEvent.click(screen.getByRole('link', { name: 'Customers' }));
    await screen.findByText('Customers screen');
    const sentBefore = callsOf(invoke, 'preview_invoice').length;

    fireEvent.click(screen.getByRole('link', { name: 'POS' }));
    await waitFor(() => expect(callsOf(invoke, 'preview_invoice').length).toBeGreaterThan(sentBefore));
    expect(lastDraft()).toEqual(typed);
    expect((screen.getByLabelText(/Cash received/) as HTMLInputElement).value).toBe('9000');

    fireEvent.click(screen.getByRole('button', { name: 'Clear (Esc)' }));
    await waitFor(() => expect(screen.queryAllByTestId('line-amount')).toHaveLength(0));
    fireEvent.click(screen.getByRole('link', { name: 'Customers' }));
    fireEvent.click(await screen.findByRole('link', { name: 'POS' }));
    await screen.findByTestId('item-search');
    expect(screen.queryAllByTestId('line-amount')).toHaveLength(0);
  });

  it('comes back after a reload of the page for the same user only', async () => {
    mountShell(1);
    const typed = await typeBill();
    cleanup();
    expect(readStoredBill(2)).toBeNull();

    mountShell(1);
    await waitFor(() => expect(lastDraft()).toEqual(typed));
    cleanup();

    mountShell(2);
    await screen.findByTestId('item-search');
    expect(screen.queryAllByTestId('line-amount')).toHaveLength(0);
  });

  it('is not laid over a bill the address names', async () => {
    mountShell(1);
    await typeBill();
    cleanup();
    mountShell(1, '/pos?job=7');
    await screen.findByTestId('item-search');
    expect(screen.queryAllByTestId('line-amount')).toHaveLength(0);
  });
});
