// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { useEffect } from 'react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import { StatusContext } from '../../app/StatusContext';
import type { AppStatus, InvoiceFilter, InvoiceRow, InvoiceView, Permissions } from '../../bridge/bindings.gen';
import { PrintContext, type PrintFunction } from '../../print/PrintContext';
import { callsOf, installBridge, noPermissions, renderWithCache, statusRecord, user, type Handlers } from '../../testing/fakeBridge';
import { staffMember } from '../../testing/staffMember';
import { invoiceView, returnView, storedItem } from '../../testing/invoiceView';
import { invoiceSettingsRecord, shopView } from '../../testing/printSettings';
import { tableText } from '../../testing/tableText';
import { posContext } from '../counter/counterTestKit';
import { InvoicesScreen } from './InvoicesScreen';

function row(over: Partial<InvoiceRow> = {}): InvoiceRow {
  return {
    id: 7,
    invoiceNo: 'INV-00042',
    businessDate: '2026-10-09',
    createdAt: '2026-10-09T08:15:00.000Z',
    customerName: 'Bilal Ahmed',
    customerPhone: '03001234567',
    regNo: 'LEA-123',
    items: 2,
    totalPaisa: 1000000,
    paidPaisa: 1000000,
    creditPaisa: 0,
    returnedPaisa: 0,
    createdByName: 'Sara Bibi',
    deleted: false,
    ...over,
  };
}

/** Where the address stands, so a test can read the "open" parameter and the counter's hand-over. */
let where = { pathname: '', search: '', state: null as unknown };
function Where() {
  const location = useLocation();
  useEffect(() => {
    where = { pathname: location.pathname, search: location.search, state: location.state };
  });
  return null;
}

interface Mount {
  path?: string;
  handlers?: Handlers;
  role?: 'admin' | 'cashier';
  permissions?: Partial<Permissions>;
  status?: Partial<AppStatus>;
}

function mount({ path = '/sales', handlers = {}, role = 'admin', permissions = {}, status = {} }: Mount = {}) {
  const all = role === 'admin';
  const rights: Permissions = { ...noPermissions, canEditInvoice: all, canDeleteInvoice: all, ...permissions };
  const invoke = installBridge({
    pos_context: () => posContext(),
    list_invoices: () => ({ rows: [row()], total: 1 }),
    get_invoice: () => invoiceView(),
    list_returns: () => [],
    shop_profile: () => shopView(),
    invoice_settings: () => invoiceSettingsRecord({ pageSize: 'a5' }),
    list_staff: () => [],
    ...handlers,
  });
  const print = vi.fn<PrintFunction>(() => Promise.resolve());
  renderWithCache(
    <StatusContext.Provider
      value={statusRecord({ modules: ['vehicles', 'exchanges'], session: user(1, 'Imran Khan', role), permissions: rights, ...status })}
    >
      <PrintContext.Provider value={print}>
        <MemoryRouter initialEntries={[path]}>
          <Where />
          <Routes>
            <Route path="/sales" element={<InvoicesScreen />} />
            <Route path="/pos" element={<p>counter</p>} />
          </Routes>
        </MemoryRouter>
      </PrintContext.Provider>
    </StatusContext.Provider>,
  );
  return { invoke, print };
}

const filters = (invoke: ReturnType<typeof installBridge>) => callsOf(invoke, 'list_invoices').map((a) => a.filter as InvoiceFilter);
const openView = () => screen.findByRole('dialog', { name: 'Invoice INV-00042' });

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  delete window.__TDM_IPC__;
});

describe('invoices list', () => {
  it('lists the business day with its columns, figures and net sales of live rows net of returns', async () => {
    const rows = [
      row(),
      row({
        id: 8,
        invoiceNo: 'INV-00043',
        customerName: null,
        customerPhone: null,
        regNo: null,
        totalPaisa: 500000,
        creditPaisa: 200000,
        returnedPaisa: 100000,
      }),
      row({ id: 9, invoiceNo: 'INV-00044', totalPaisa: 300000, deleted: true }),
    ];
    const { invoke } = mount({ handlers: { list_invoices: () => ({ rows, total: 3 }) } });
    await screen.findByText('INV-00043');
    expect(filters(invoke)[0]).toEqual({
      dateFrom: '2026-10-09',
      dateTo: '2026-10-09',
      q: '',
      customerId: null,
      includeDeleted: false,
      limit: 100,
      offset: 0,
    });
    const table = tableText(screen.getByTestId('invoice-list'));
    expect(table[0]).toEqual(['Invoice', 'Time', 'Customer', 'Vehicle', 'Items', 'Total', 'On account', 'By']);
    expect(table[1][2]).toBe('Bilal Ahmed03001234567');
    expect(table[2][2]).toBe('Walk-in');
    expect(table[2][5]).toMatch(/5,000.*−.*1,000/);
    expect(table[2][6]).toMatch(/2,000/);
    expect(table[1][6]).toBe('');
    expect(screen.getAllByTestId('invoice-row')[2].className).toContain('line-through');
    const footer = screen.getByTestId('invoice-footer').textContent;
    expect(footer).toContain('Showing 3 of 3');
    // 10,000 + (5,000 − 1,000); the deleted 3,000 is not counted.
    expect(footer).toMatch(/Net sales Rs\.?\s?14,000/);
    expect(screen.queryByRole('button', { name: 'Show more' })).toBeNull();
    expect(document.activeElement).toBe(screen.getByPlaceholderText('Invoice number, name, phone or registration'));
  });

  it('searches after a pause, shows more by 100 and says when nothing matches', async () => {
    const many = Array.from({ length: 100 }, (_, i) => row({ id: i + 1, invoiceNo: `INV-${i + 1}` }));
    const { invoke } = mount({
      handlers: {
        list_invoices: (args) => {
          const f = args.filter as InvoiceFilter;
          if (f.q === 'zzz') return { rows: [], total: 0 };
          return { rows: many.slice(0, Math.min(f.limit ?? 0, 100)), total: 150 };
        },
      },
    });
    fireEvent.click(await screen.findByRole('button', { name: 'Show more' }));
    await waitFor(() => expect(filters(invoke).at(-1)?.limit).toBe(200));
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: '  zzz ' } });
    expect(await screen.findByText('No invoices for these dates.')).toBeTruthy();
    expect(filters(invoke).at(-1)).toMatchObject({ q: 'zzz', limit: 200 });
    expect(screen.queryByTestId('invoice-footer')).toBeNull();
  });

  it('keeps the dates in order and shows the date beside the time over several days', async () => {
    const { invoke } = mount();
    const from = (await screen.findByLabelText('From')) as HTMLInputElement;
    fireEvent.change(from, { target: { value: '12-10-2026' } });
    fireEvent.blur(from);
    // A from-date after the to-date is refused as typed, not replaced by another date.
    expect(from.value).toBe('12-10-2026');
    expect(from.getAttribute('aria-invalid')).toBe('true');
    expect(filters(invoke).every((f) => f.dateFrom <= f.dateTo)).toBe(true);
    fireEvent.change(from, { target: { value: '01102026' } });
    await waitFor(() => expect(filters(invoke).at(-1)).toMatchObject({ dateFrom: '2026-10-01', dateTo: '2026-10-09' }));
    await waitFor(() => expect(tableText(screen.getByTestId('invoice-list'))[1][1]).toMatch(/2026|Oct/));
  });

  it('offers deleted invoices to owners only', async () => {
    const { invoke } = mount();
    fireEvent.click(await screen.findByLabelText('Show deleted'));
    await waitFor(() => expect(filters(invoke).at(-1)?.includeDeleted).toBe(true));
    cleanup();
    mount({ role: 'cashier' });
    await screen.findByText('INV-00042');
    expect(screen.queryByLabelText('Show deleted')).toBeNull();
  });

  it('opens an invoice by click or Enter into the address and closes it from there', async () => {
    mount();
    fireEvent.keyDown(await screen.findByText('INV-00042'), { key: 'Enter' });
    await openView();
    expect(where.search).toBe('?open=7');
    fireEvent.keyDown(screen.getByRole('dialog'), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(where.search).toBe('');
  });
});

describe('invoices list by keyboard', () => {
  const two = [row(), row({ id: 8, invoiceNo: 'INV-00043', customerName: 'Asad Ali' })];
  const byText = (args: Record<string, unknown>) => {
    const q = (args.filter as InvoiceFilter).q;
    const rows = two.filter((r) => q === '' || r.invoiceNo.includes(q));
    return { rows, total: rows.length };
  };

  it('opens the only match by Enter in the search box, and nothing while several match', async () => {
    mount({ handlers: { list_invoices: byText } });
    await screen.findByText('INV-00043');
    const box = screen.getByRole('searchbox');
    fireEvent.keyDown(box, { key: 'Enter' });
    expect(screen.queryByRole('dialog')).toBeNull();
    fireEvent.change(box, { target: { value: '42' } });
    await waitFor(() => expect(screen.queryByText('INV-00043')).toBeNull());
    expect(fireEvent.keyDown(box, { key: 'Enter' })).toBe(false);
    await openView();
    expect(where.search).toBe('?open=7');
  });

  it('moves from the search box into the rows by the arrows and opens the row by Enter', async () => {
    mount({ handlers: { list_invoices: byText, get_invoice: () => invoiceView({}, { id: 8, invoiceNo: 'INV-00043' }) } });
    await screen.findByText('INV-00043');
    fireEvent.keyDown(screen.getByRole('searchbox'), { key: 'ArrowDown' });
    const rows = screen.getAllByTestId('invoice-row');
    expect(document.activeElement).toBe(rows[0]);
    fireEvent.keyDown(rows[0], { key: 'ArrowDown' });
    expect(document.activeElement).toBe(rows[1]);
    fireEvent.keyDown(rows[1], { key: 'ArrowDown' });
    expect(document.activeElement).toBe(rows[1]);
    fireEvent.keyDown(rows[1], { key: 'ArrowUp' });
    expect(document.activeElement).toBe(rows[0]);
    fireEvent.keyDown(rows[0], { key: 'ArrowDown' });
    expect(fireEvent.keyDown(rows[1], { key: 'Enter' })).toBe(false);
    await screen.findByRole('dialog', { name: 'Invoice INV-00043' });
    expect(where.search).toBe('?open=8');
  });
});

describe('invoice view', () => {
  it('shows the invoice as printed with reprints on the other papers, a pick list and the credit notes', async () => {
    const items = [storedItem({ returnedMilli: 1000 }), storedItem({ id: 2, kind: 'service', description: 'Oil change labour' })];
    const view = invoiceView({ items, returnedPaisa: 250000 }, { editCount: 2 });
    const { print } = mount({ path: '/sales?open=7', handlers: { get_invoice: () => view, list_returns: () => [returnView()] } });
    const dialog = await openView();
    expect(document.getElementById(dialog.getAttribute('aria-describedby') ?? '')?.textContent).toMatch(/^09-10-2026 13:15 · revised ×2$/);
    await within(dialog).findByTestId('invoice-print');
    const buttons = within(dialog)
      .getAllByRole('button')
      .map((b) => b.textContent);
    expect(buttons).toEqual(expect.arrayContaining(['Print', 'A4', 'A6', 'Receipt (80 mm)', 'Pick list', 'Return', 'Exchange']));
    expect(buttons).not.toContain('A5');
    expect(buttons).not.toContain('Service sticker');
    // A credit note fixes the invoice: it can no longer be corrected or deleted.
    expect(buttons).not.toContain('Correct');
    expect(buttons).not.toContain('Delete');
    expect(within(within(dialog).getByTestId('credit-notes')).getByText('CN-00003')).toBeTruthy();

    fireEvent.click(within(dialog).getByRole('button', { name: 'Pick list' }));
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    expect(print.mock.calls[0][1]).toBe('a5');
  });

  it('shows a deleted invoice with its note, printable, with nothing else to do', async () => {
    const view = invoiceView({}, { deletedAt: '2026-10-09T10:00:00.000Z', deleteReason: 'Double entry' });
    mount({ path: '/sales?open=7', handlers: { get_invoice: () => view } });
    const dialog = await openView();
    expect(within(dialog).getByRole('alert').textContent).toMatch(/^Deleted .*: Double entry$/);
    const buttons = within(dialog)
      .getAllByRole('button')
      .map((b) => b.textContent);
    expect(buttons).toContain('Print');
    for (const action of ['Return', 'Exchange', 'Correct', 'Delete']) expect(buttons).not.toContain(action);
  });

  it.each([
    ['an owner', 'admin', {}, ['Return', 'Exchange', 'Correct', 'Delete']],
    ['a cashier without rights', 'cashier', {}, []],
    ['a cashier who may correct', 'cashier', { canEditInvoice: true }, ['Return', 'Exchange', 'Correct']],
    ['a cashier who may delete', 'cashier', { canDeleteInvoice: true }, ['Delete']],
  ] as const)('offers %s only the actions allowed', async (_, role, permissions, expected) => {
    mount({ path: '/sales?open=7', role, permissions });
    const dialog = await openView();
    await within(dialog).findByTestId('invoice-print');
    const shown = within(dialog)
      .getAllByRole('button')
      .map((b) => b.textContent ?? '')
      .filter((text) => ['Return', 'Exchange', 'Correct', 'Delete'].includes(text));
    expect(shown).toEqual(expected);
  });

  it('hands a correction to the counter and deletes with a reason', async () => {
    const { invoke } = mount({ path: '/sales?open=7', handlers: { delete_invoice: () => null } });
    const dialog = await openView();
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    const reason = await screen.findByRole('dialog', { name: 'Delete invoice INV-00042' });
    fireEvent.change(within(reason).getByLabelText('Reason'), { target: { value: 'Double entry' } });
    fireEvent.click(within(reason).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(callsOf(invoke, 'delete_invoice')).toEqual([{ id: 7, reason: 'Double entry' }]));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(where.search).toBe('');
    cleanup();

    mount({ path: '/sales?open=7' });
    fireEvent.click(within(await openView()).getByRole('button', { name: 'Correct' }));
    await waitFor(() => expect(where).toMatchObject({ pathname: '/pos', search: '?edit=7' }));
  });

  it('returns goods, refreshes the invoice and prints the credit note', async () => {
    let returned = false;
    const { invoke, print } = mount({
      path: '/sales?open=7',
      handlers: {
        create_return: () => ((returned = true), returnView()),
        get_invoice: (): InvoiceView =>
          invoiceView({ returnedPaisa: returned ? 250000 : 0, items: [storedItem({ returnedMilli: returned ? 1000 : 0 })] }),
      },
    });
    fireEvent.click(within(await openView()).getByRole('button', { name: 'Return' }));
    const dialog = await screen.findByRole('dialog', { name: 'Return from INV-00042' });
    fireEvent.change(within(dialog).getByLabelText('Quantity returned of Engine oil 5W-30'), { target: { value: '1' } });
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: 'Wrong grade' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Return 1 item' }));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Return from INV-00042' })).toBeNull());
    expect(callsOf(invoke, 'create_return')[0].input).toEqual({
      invoiceId: 7,
      lines: [{ invoiceItemId: 1, qtyMilli: 1000, restock: true }],
      refundMethod: 'cash',
      paymentTypeId: null,
      reason: 'Wrong grade',
    });
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    await waitFor(() => expect(callsOf(invoke, 'get_invoice').length).toBeGreaterThan(1));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Correct' })).toBeNull());
  });

  it('values an exchange and opens the counter with the goods back', async () => {
    mount({ path: '/sales?open=7', handlers: { exchange_value: () => 250000 } });
    fireEvent.click(within(await openView()).getByRole('button', { name: 'Exchange' }));
    const dialog = await screen.findByRole('dialog', { name: 'Exchange from INV-00042' });
    expect(within(dialog).queryByLabelText('Refund')).toBeNull();
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: '  Wrong size ' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Exchange everything' }));
    await waitFor(() => expect(where.pathname).toBe('/pos'));
    expect(where.state).toEqual({
      exchange: { invoiceId: 7, invoiceNo: 'INV-00042', customerId: null, lines: [], reason: 'Wrong size', valuePaisa: 250000 },
    });
  });

  it('adds a tip for active staff and shows the tips given', async () => {
    const staff = [staffMember(3, 'Asif', { role: 'service_man' }), staffMember(4, 'Gone', { role: 'service_man', isActive: false })];
    const tip = {
      id: 1,
      invoiceId: 7,
      invoiceNo: 'INV-00042',
      businessDate: '2026-10-09',
      staffId: 3,
      staff: 'Asif',
      amountPaisa: 20000,
      paidOutDate: null,
    };
    let given: (typeof tip)[] = [];
    const { invoke } = mount({
      path: '/sales?open=7',
      handlers: {
        list_staff: () => staff,
        list_tips: () => given,
        add_tip: () => {
          given = [tip];
          return given;
        },
      },
    });
    const tips = await within(await openView()).findByTestId('invoice-tips');
    expect(
      within(tips)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['Asif']);
    const add = within(tips).getByRole('button', { name: 'Add tip' });
    expect(add).toHaveProperty('disabled', true);
    fireEvent.change(within(tips).getByLabelText('Tip amount'), { target: { value: '200' } });
    await act(async () => fireEvent.click(add));
    expect(callsOf(invoke, 'add_tip')).toEqual([{ invoiceId: 7, staffId: 3, amountPaisa: 20000 }]);
    // the tip given, beside the staff choice that also names Asif
    await waitFor(() => expect(within(tips).getAllByText('Asif')).toHaveLength(2));
    expect((within(tips).getByLabelText('Tip amount') as HTMLInputElement).value).toBe('');
  });
});
