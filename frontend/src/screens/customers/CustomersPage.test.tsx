// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import { StatusContext } from '../../app/StatusContext';
import type { CustomerFilter, CustomerRow, Module, Role } from '../../bridge/bindings.gen';
import { PrintContext } from '../../print/PrintContext';
import { callsOf, installBridge, refusal, renderWithCache, statusRecord, user, type Handlers } from '../../testing/fakeBridge';
import { tableText } from '../../testing/tableText';
import { CustomersPage } from './CustomersPage';
import { customerDetail, customerRow } from './customerTestKit';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const rows: CustomerRow[] = [
  customerRow({
    id: 3,
    name: 'Sana Malik',
    companyName: 'Malik Traders',
    vehicles: ['LEA-1234', 'LEB-9'],
    area: 'Gulberg',
    balancePaisa: 150_000,
    lastVisitDate: '2026-10-01',
  }),
  customerRow({ id: 4, name: 'Bilal Ahmed', phone: '03001112223', city: '', balancePaisa: -20_000 }),
];

interface Mount {
  role?: Role;
  modules?: Module[];
  page?: (filter: CustomerFilter) => { rows: CustomerRow[]; total: number };
  handlers?: Handlers;
}

function mount({ role = 'admin', modules = ['vehicles'], page = () => ({ rows, total: rows.length }), handlers = {} }: Mount = {}) {
  const invoke = installBridge({
    search_customers: (args) => page(args.filter as CustomerFilter),
    get_customer: (args) => customerDetail({ id: args.id as number }),
    ...handlers,
  });
  renderWithCache(
    <StatusContext.Provider value={statusRecord({ session: user(1, 'Imran Khan', role), modules })}>
      <PrintContext.Provider value={vi.fn()}>
        <CustomersPage />
      </PrintContext.Provider>
    </StatusContext.Provider>,
  );
  return invoke;
}

const lastFilter = (invoke: ReturnType<typeof installBridge>) => callsOf(invoke, 'search_customers').at(-1)?.filter as CustomerFilter;
const table = () => screen.getByTestId('customer-table');
const rowOf = (name: string) => within(table()).getByText(name).closest('tr') as HTMLTableRowElement;

describe('CustomersPage', () => {
  it('lists customers with their vehicles, place, last visit and coloured balance', async () => {
    const invoke = mount();
    await screen.findByTestId('customer-table');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Customers');
    expect(lastFilter(invoke)).toEqual({
      q: '',
      kind: null,
      salesPersonId: null,
      outstanding: false,
      dormantDays: null,
      today: null,
      includeInactive: false,
      limit: 100,
      offset: 0,
    });
    expect(tableText(table()).map((row) => row.slice(0, 6))).toEqual([
      ['Name', 'Mobile', 'Vehicles', 'City', 'Last visit', 'Balance'],
      ['Sana MalikMalik Traders', '03217654321', 'LEA-1234, LEB-9', 'Gulberg, Lahore', '01-10-2026', 'Rs. 1,500'],
      ['Bilal Ahmed', '03001112223', '', '', '—', 'Rs. -200'],
    ]);
    expect(rowOf('Sana Malik').cells[5].className).toContain('text-destructive');
    expect(rowOf('Bilal Ahmed').cells[5].className).toContain('text-success');
    expect(screen.getByTestId('customer-count').textContent).toBe('Showing 2 of 2');
    expect(screen.queryByRole('button', { name: 'Show more' })).toBeNull();
    expect(document.activeElement).toBe(screen.getByPlaceholderText(/^Search mobile number, registration or name/));
  });

  it('leaves the vehicles column out with vehicles off', async () => {
    mount({ modules: [] });
    await screen.findByTestId('customer-table');
    expect(tableText(table())[0].slice(0, 5)).toEqual(['Name', 'Mobile', 'City', 'Last visit', 'Balance']);
  });

  it('sends the two quick filters, and pages by 100 until the search changes', async () => {
    const invoke = mount({ page: () => ({ rows: rows.slice(0, 1), total: 350 }) });
    await screen.findByTestId('customer-table');
    fireEvent.click(screen.getByLabelText('Not seen for 60+ days'));
    await waitFor(() => expect(lastFilter(invoke).dormantDays).toBe(60));
    fireEvent.click(screen.getByLabelText('Owe money'));
    await waitFor(() => expect(lastFilter(invoke).outstanding).toBe(true));
    fireEvent.click(screen.getByLabelText('Not seen for 60+ days'));
    await waitFor(() => expect(lastFilter(invoke).dormantDays).toBeNull());
    fireEvent.click(screen.getByRole('button', { name: 'Show more' }));
    await waitFor(() => expect(lastFilter(invoke).limit).toBe(200));
    fireEvent.click(screen.getByRole('button', { name: 'Show more' }));
    await waitFor(() => expect(lastFilter(invoke).limit).toBe(300));
    fireEvent.change(screen.getByPlaceholderText(/Search mobile number/), { target: { value: 'a' } });
    await waitFor(() => expect(lastFilter(invoke)).toMatchObject({ q: 'a', limit: 100 }));
  });

  it('says why the list is empty: nothing found for a search, no customers without one', async () => {
    mount({ page: () => ({ rows: [], total: 0 }) });
    await screen.findByText('No customers yet.');
    fireEvent.change(screen.getByPlaceholderText(/Search mobile number/), { target: { value: 'zz' } });
    await screen.findByText('Nothing found.');
    expect(screen.queryByTestId('customer-count')).toBeNull();
  });

  // legend: role, the actions of a row, CSV buttons shown
  it.each<[Role, string[], boolean]>([
    ['cashier', ['Account', 'Edit'], false],
    ['manager', ['Account', 'Edit', 'Delete'], true],
    ['admin', ['Account', 'Edit', 'Merge duplicates…', 'Delete'], true],
  ])('gives a %s the row actions %j and CSV buttons: %j', async (role, actions, csv) => {
    mount({ role });
    await screen.findByTestId('customer-table');
    expect(
      within(rowOf('Sana Malik'))
        .getAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(actions);
    expect(screen.queryByRole('button', { name: 'Export CSV…' }) !== null).toBe(csv);
    expect(screen.queryByRole('button', { name: 'Import CSV…' }) !== null).toBe(csv);
  });

  it('opens the stored customer on a double click or Enter, and opens nothing when it cannot be loaded', async () => {
    const invoke = mount({
      handlers: { get_customer: (args) => (args.id === 4 ? Promise.reject(refusal('not_found', 'errors.notFound')) : customerDetail({ id: 3 })) },
    });
    await screen.findByTestId('customer-table');
    fireEvent.doubleClick(rowOf('Sana Malik'));
    const dialog = await screen.findByTestId('customer-dialog');
    expect(within(dialog).getByRole('heading', { level: 2 }).textContent).toBe('Edit customer');
    expect((document.getElementById('c-name') as HTMLInputElement).value).toBe('Sana Malik');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Done' }));
    await waitFor(() => expect(screen.queryByTestId('customer-dialog')).toBeNull());
    fireEvent.keyDown(rowOf('Bilal Ahmed'), { key: 'Enter' });
    await waitFor(() => expect(callsOf(invoke, 'get_customer')).toEqual([{ id: 3 }, { id: 4 }]));
    expect(screen.queryByTestId('customer-dialog')).toBeNull();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('keeps a refused deletion inside its dialog', async () => {
    const invoke = mount({ handlers: { delete_customer: () => Promise.reject(refusal('validation', 'errors.customerHasBalance')) } });
    await screen.findByTestId('customer-table');
    fireEvent.click(within(rowOf('Sana Malik')).getByRole('button', { name: 'Delete' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByRole('heading').textContent).toBe('Delete Sana Malik?');
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: 'duplicate' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    expect((await within(dialog).findByRole('alert')).textContent).toBe('This customer still has a balance. Settle it first.');
    expect(callsOf(invoke, 'delete_customer')).toEqual([{ id: 3, reason: 'duplicate' }]);
  });
});

describe('MergeCustomersDialog', () => {
  it('finds duplicates among inactive customers too, never lists the kept one, and merges the ticked in ticked order', async () => {
    const candidates = [
      customerRow({ id: 3, name: 'Sana Malik' }),
      customerRow({ id: 7, name: 'Sana M.', isActive: false, balancePaisa: 5_000 }),
      customerRow({ id: 9, name: 'S. Malik', vehicles: ['LEC-77'] }),
    ];
    const invoke = mount({
      page: (filter) => (filter.limit === 50 ? { rows: filter.q === 'other' ? [] : candidates, total: 3 } : { rows, total: rows.length }),
      handlers: { merge_customers: () => customerDetail() },
    });
    await screen.findByTestId('customer-table');
    fireEvent.click(within(rowOf('Sana Malik')).getByRole('button', { name: 'Merge duplicates…' }));
    const dialog = await screen.findByTestId('merge-dialog');
    const search = within(dialog).getByPlaceholderText('Find the duplicates') as HTMLInputElement;
    expect(search.value).toBe('03217654321');
    await waitFor(() => expect(within(dialog).getByTestId('merge-candidates').textContent).toContain('S. Malik'));
    expect(callsOf(invoke, 'search_customers').find((c) => (c.filter as CustomerFilter).limit === 50)?.filter).toEqual({
      q: '03217654321',
      kind: null,
      salesPersonId: null,
      outstanding: false,
      dormantDays: null,
      today: null,
      includeInactive: true,
      limit: 50,
      offset: 0,
    });
    const names = within(dialog)
      .getAllByRole('checkbox')
      .map((box) => box.closest('label')?.textContent);
    expect(names).toEqual(['Sana M.03217654321Rs. 50', 'S. Malik03217654321LEC-77Rs. 0']);

    const merge = () => within(dialog).getByRole('button', { name: /^Merge \(/ }) as HTMLButtonElement;
    fireEvent.click(within(dialog).getByLabelText(/S\. Malik/));
    fireEvent.click(within(dialog).getByLabelText(/Sana M\./));
    expect(merge().textContent).toBe('Merge (2)');
    expect(merge().disabled).toBe(true);
    // Ticks outlive a search that no longer lists them.
    fireEvent.change(search, { target: { value: 'other' } });
    await waitFor(() => expect(within(dialog).queryAllByRole('checkbox')).toEqual([]));
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: 'same person' } });
    fireEvent.click(merge());
    await waitFor(() => expect(screen.queryByTestId('merge-dialog')).toBeNull());
    expect(callsOf(invoke, 'merge_customers')).toEqual([{ input: { keepId: 3, mergeIds: [9, 7], reason: 'same person' } }]);
  });
});
