// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { AppStatus, Cell, ColKind, Report, ReportFilter, ReportId, ReportInfo } from '../../bridge/bindings.gen';
import { StatusContext } from '../../app/StatusContext';
import { PrintContext, type PrintFunction } from '../../print/PrintContext';
import { callsOf, installBridge, noPermissions, refusal, renderWithCache, statusRecord, user, type Handlers } from '../../testing/fakeBridge';
import { staffMember } from '../../testing/staffMember';
import { brandRecord, categoryRecord, productLookupsRecord } from '../../testing/productLookups';
import { shopView } from '../../testing/printSettings';
import { posContextRecord } from '../../testing/posContext';
import { customerRow } from '../../testing/customerRow';
import { tableText } from '../../testing/tableText';
import { ReportsPage } from './ReportsPage';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const today = '2026-10-09';

const reportList: ReportInfo[] = [
  { id: 'sales', group: 'sales', undated: false },
  { id: 'daily', group: 'sales', undated: false },
  { id: 'purchases', group: 'purchasing', undated: false },
  { id: 'liabilities', group: 'purchasing', undated: true },
  { id: 'cash', group: 'money', undated: false },
];

const money = (v: number): Cell => ({ text: null, value: v });
const text = (s: string): Cell => ({ text: s, value: null });

function report(id: ReportId, columns: [string, ColKind, boolean][], rows: Cell[][], totals: Cell[], over: Partial<Report> = {}): Report {
  return {
    id,
    columns: columns.map(([key, kind, total]) => ({ key, kind, total })),
    rows,
    totals,
    dateFrom: today,
    dateTo: today,
    undated: false,
    costHidden: false,
    ...over,
  };
}

const salesReport = report(
  'sales',
  [
    ['date', 'date', false],
    ['customer', 'text', false],
    ['total', 'money', true],
  ],
  [
    [text('2026-10-09'), text('Bilal Ahmed'), money(600000)],
    [text('2026-10-09'), text('Sara Khan'), money(-50000)],
  ],
  [text(''), text(''), money(550000)],
);

const wideReport = report(
  'daily',
  ['date', 'invoices', 'sales', 'returns', 'revenue', 'cost', 'grossProfit'].map(
    (k, i) => [k, i === 0 ? 'date' : 'money', i > 0] as [string, ColKind, boolean],
  ),
  [],
  Array.from({ length: 7 }, () => money(0)),
);

const cashier = (permissions = { ...noPermissions, canSeeReports: true }): AppStatus =>
  statusRecord({ session: user(2, 'Sana Riaz'), permissions, users: [user(1, 'Imran Khan', 'admin'), user(2, 'Sana Riaz')] });
const admin = () => statusRecord({ session: user(1, 'Imran Khan', 'admin'), users: [user(1, 'Imran Khan', 'admin'), user(2, 'Sana Riaz')] });

const baseHandlers = (reports: Partial<Record<ReportId, Report>> = {}): Handlers => ({
  pos_context: () => posContextRecord({ today }),
  list_reports: () => reportList,
  run_report: (args) => reports[args.id as ReportId] ?? report(args.id as ReportId, [['date', 'date', false]], [], [text('')]),
  report_rows: (args) => {
    const whole = reports[args.id as ReportId] ?? report(args.id as ReportId, [['date', 'date', false]], [], [text('')]);
    const from = args.from as number;
    return { rows: whole.rows.slice(from, from + (args.count as number)), totals: whole.totals, rowCount: whole.rows.length, build: 1 };
  },
  search_customers: () => ({ rows: [customerRow({ id: 7, name: 'Bilal Ahmed' })], total: 1 }),
  list_staff: () => [staffMember(3, 'Asif')],
  product_lookups: () =>
    productLookupsRecord({
      categories: [categoryRecord(4, 'Oils'), categoryRecord(5, 'Engine oils', 4)],
      brands: [brandRecord(9, 'Shell')],
      suppliers: [{ id: 6, name: 'Lahore Lubes' }],
    }),
  shop_profile: () => shopView({ shopName: 'Ali Lube', branchName: 'Main Boulevard' }),
});

function open(status: AppStatus, handlers: Handlers, path = '/reports', print = vi.fn<PrintFunction>(async () => undefined)) {
  const invoke = installBridge(handlers);
  renderWithCache(
    <StatusContext.Provider value={status}>
      <PrintContext.Provider value={print}>
        <MemoryRouter initialEntries={[path]}>
          <ReportsPage />
        </MemoryRouter>
      </PrintContext.Provider>
    </StatusContext.Provider>,
  );
  return { invoke, print };
}

const filters = (invoke: ReturnType<typeof installBridge>) => callsOf(invoke, 'run_report').map((a) => a.filter as ReportFilter);
const lastFilter = (invoke: ReturnType<typeof installBridge>) => filters(invoke).at(-1);
const choose = (name: string) => fireEvent.click(within(screen.getByRole('navigation', { name: 'Reports' })).getByRole('button', { name }));

describe('ReportsPage tabs', () => {
  it.each([
    ['a reports user has no tab strip, even when asking for analytics', cashier(), '/reports?tab=analytics', null],
    ['an analytics user gets both tabs', cashier({ ...noPermissions, canSeeReports: true, canSeeAnalytics: true }), '/reports', 'Reports'],
    ['an admin opens the analytics tab from the address', admin(), '/reports?tab=analytics', 'Analytics'],
  ])('%s', async (_, status, path, selected) => {
    open(
      status,
      {
        ...baseHandlers(),
        analytics: () => {
          throw refusal('date_range', 'errors.dateRange');
        },
      },
      path,
    );
    if (selected === null) {
      await screen.findByRole('navigation', { name: 'Reports' });
      expect(screen.queryByRole('tablist')).toBeNull();
    } else {
      await waitFor(() => expect(screen.getByRole('tab', { selected: true }).textContent).toBe(selected));
      expect(screen.getAllByRole('tab').map((t) => t.textContent)).toEqual(['Reports', 'Analytics']);
    }
  });

  it('shows a failing report list', async () => {
    open(admin(), {
      ...baseHandlers(),
      list_reports: () => {
        throw refusal('forbidden', 'errors.forbidden');
      },
    });
    expect((await screen.findByRole('alert')).textContent).toBe("You don't have permission to do this.");
  });
});

describe('ReportView', () => {
  it('lists the reports by group and opens the first one for today', async () => {
    const { invoke } = open(admin(), baseHandlers({ sales: salesReport }));
    await screen.findByTestId('report-table');
    const nav = screen.getByRole('navigation', { name: 'Reports' });
    expect([...nav.querySelectorAll('h2')].map((h) => h.textContent)).toEqual(['Sales', 'Purchasing & stock', 'Money']);
    expect(within(nav).getByRole('button', { name: 'Sales (bills)' }).getAttribute('aria-current')).toBe('page');
    expect(screen.getByRole('heading', { name: 'Sales (bills)' })).toBeTruthy();
    expect(screen.getByTestId('report-subtitle').textContent).toBe('09-10-2026');
    expect(filters(invoke)[0]).toEqual({
      dateFrom: today,
      dateTo: today,
      customerId: null,
      userId: null,
      staffId: null,
      categoryId: null,
      brandId: null,
      supplierId: null,
    });
  });

  it('writes cells, reds below zero only in the body, and closes with the totals row', async () => {
    open(admin(), baseHandlers({ sales: salesReport }));
    const table = await screen.findByTestId('report-table');
    expect(tableText(table)).toEqual([
      ['Date', 'Customer', 'Total'],
      ['09-10-2026', 'Bilal Ahmed', 'Rs. 6,000'],
      ['09-10-2026', 'Sara Khan', 'Rs. -500'],
      ['Total (2 rows)', '', 'Rs. 5,500'],
    ]);
    const negative = within(table).getByText('Rs. -500');
    expect(negative.className).toContain('text-destructive');
    expect(within(screen.getByTestId('report-totals')).getByText('Rs. 5,500').className).not.toContain('text-destructive');
    expect(screen.queryByText('Nothing in these dates.')).toBeNull();
  });

  it('shows stored states in the words of the other screens, leaving names that merely look like them alone', async () => {
    const purchases = report(
      'purchases',
      [
        ['supplier', 'text', false],
        ['status', 'text', false],
      ],
      [
        [text('received'), text('received')],
        [text('Lahore Lubes'), text('partial')],
        [text('Karachi Oils'), text('some_new_state')],
      ],
      [text(''), text('')],
    );
    open(admin(), baseHandlers({ purchases }));
    await screen.findByTestId('report-table');
    choose('Purchases');
    await waitFor(() => expect(tableText(screen.getByTestId('report-table'))[1]).toEqual(['received', 'Received']));
    expect(tableText(screen.getByTestId('report-table')).slice(2, 4)).toEqual([
      ['Lahore Lubes', 'Partly received'],
      ['Karachi Oils', 'some_new_state'],
    ]);
  });

  it.each([
    ['Yesterday', '2026-10-08', '2026-10-08', '08-10-2026'],
    ['This week', '2026-10-05', today, '05-10-2026 to 09-10-2026'],
    ['This month', '2026-10-01', today, '01-10-2026 to 09-10-2026'],
    ['Last month', '2026-09-01', '2026-09-30', '01-09-2026 to 30-09-2026'],
  ])('the preset %s asks for its range', async (preset, from, to, subtitle) => {
    const { invoke } = open(admin(), baseHandlers());
    await screen.findByTestId('report-table');
    fireEvent.click(within(screen.getByRole('group', { name: 'Dates' })).getByRole('button', { name: preset }));
    await waitFor(() => expect(lastFilter(invoke)).toMatchObject({ dateFrom: from, dateTo: to }));
    expect(screen.getByTestId('report-subtitle').textContent).toBe(subtitle);
    expect(screen.queryByLabelText('From')).toBeNull();
  });

  it('keeps the range under Dates… and lets the boxes move it', async () => {
    const { invoke } = open(admin(), baseHandlers());
    await screen.findByTestId('report-table');
    fireEvent.click(screen.getByRole('button', { name: 'This month' }));
    fireEvent.click(screen.getByRole('button', { name: 'Dates…' }));
    const from = screen.getByLabelText('From') as HTMLInputElement;
    expect(from.value).toBe('01-10-2026');
    // the last day the To box steps to is today
    const to = screen.getByLabelText('To') as HTMLInputElement;
    fireEvent.keyDown(to, { key: 'ArrowUp' });
    expect(to.value).toBe(today.split('-').reverse().join('-'));
    fireEvent.change(from, { target: { value: '15-09-2026' } });
    await waitFor(() => expect(lastFilter(invoke)).toMatchObject({ dateFrom: '2026-09-15', dateTo: today }));
    fireEvent.change(from, { target: { value: '' } });
    fireEvent.blur(from);
    expect(from.getAttribute('aria-invalid')).toBe('true');
    expect(lastFilter(invoke)).toMatchObject({ dateFrom: '2026-09-15', dateTo: today });
  });

  it('sends only the filters a report offers and restores a choice on coming back', async () => {
    const { invoke } = open(admin(), baseHandlers());
    await screen.findByTestId('report-table');
    const customer = await screen.findByRole('combobox', { name: 'Customer' });
    await within(customer).findByRole('option', { name: 'Bilal Ahmed' });
    expect(within(customer).getAllByRole('option')[0].textContent).toBe('All customers');
    fireEvent.change(customer, { target: { value: '7' } });
    await waitFor(() => expect(lastFilter(invoke)).toMatchObject({ customerId: 7 }));

    choose('Purchases');
    await waitFor(() => expect(callsOf(invoke, 'run_report').at(-1)?.id).toBe('purchases'));
    expect(lastFilter(invoke)).toMatchObject({ customerId: null });
    expect(screen.queryByRole('combobox', { name: 'Customer' })).toBeNull();
    const supplier = screen.getByRole('combobox', { name: 'Supplier' });
    await within(supplier).findByRole('option', { name: 'Lahore Lubes' });

    choose('Sales & revenue by day');
    await waitFor(() => expect(callsOf(invoke, 'run_report').at(-1)?.id).toBe('daily'));
    expect(lastFilter(invoke)).toMatchObject({ customerId: 7 });
    const category = screen.getByRole('combobox', { name: 'Category' });
    await within(category).findByRole('option', { name: '— Engine oils' });
    fireEvent.change(category, { target: { value: '' } });
    expect(lastFilter(invoke)).toMatchObject({ categoryId: null });
  });

  it('shows an undated report as of today without date controls, still sending the range', async () => {
    const { invoke } = open(admin(), baseHandlers());
    await screen.findByTestId('report-table');
    choose('What we owe suppliers');
    await waitFor(() => expect(callsOf(invoke, 'run_report').at(-1)?.id).toBe('liabilities'));
    expect(screen.getByTestId('report-subtitle').textContent).toBe('As of 09-10-2026');
    expect(screen.queryByRole('group', { name: 'Dates' })).toBeNull();
    expect(lastFilter(invoke)).toMatchObject({ dateFrom: today, dateTo: today });
    expect(await screen.findByText('Nothing in these dates.')).toBeTruthy();
  });

  it('shows a failing report and the cost note', async () => {
    open(admin(), {
      ...baseHandlers({ daily: { ...wideReport, costHidden: true } }),
      run_report: (args) => {
        if (args.id === 'sales') throw refusal('date_range', 'errors.dateRange');
        return { ...wideReport, costHidden: true };
      },
    });
    expect((await screen.findByRole('alert')).textContent).toBe('Check the dates.');
    choose('Sales & revenue by day');
    expect(await screen.findByText('Cost and profit are hidden: you may not see purchase prices.')).toBeTruthy();
  });
});

describe('ReportView export and print', () => {
  it.each([
    ['CSV', 'csv', 'sales-2026-10-09.csv'],
    ['Excel', 'xlsx', 'sales-2026-10-09.xlsx'],
  ])('%s proposes its file name and sends the screen texts', async (button, format, name) => {
    const { invoke } = open(admin(), { ...baseHandlers({ sales: salesReport }), shell_save_dialog: () => `/tmp/${name}`, export_report: () => 2 });
    await screen.findByTestId('report-table');
    fireEvent.click(screen.getByRole('button', { name: button }));
    expect((await screen.findByRole('alert')).textContent).toBe(`2 rows saved to /tmp/${name}`);
    expect(callsOf(invoke, 'shell_save_dialog')[0].options).toEqual({
      defaultPath: name,
      filters: [{ name: format.toUpperCase(), extensions: [format] }],
    });
    expect(callsOf(invoke, 'export_report')[0]).toMatchObject({
      id: 'sales',
      format,
      path: `/tmp/${name}`,
      labels: { title: 'Sales (bills)', subtitle: '09-10-2026', headers: ['Date', 'Customer', 'Total'], total: 'Total' },
      filter: { dateFrom: today, dateTo: today, customerId: null },
    });
  });

  it('holds both export buttons while a file is written, so a second click writes no second file', async () => {
    let answer: (count: number) => void = () => {};
    const { invoke } = open(admin(), {
      ...baseHandlers({ sales: salesReport }),
      shell_save_dialog: () => '/tmp/sales.xlsx',
      export_report: () => new Promise<number>((resolve) => (answer = resolve)),
    });
    await screen.findByTestId('report-table');
    const buttons = ['CSV', 'Excel'].map((name) => screen.getByRole('button', { name }) as HTMLButtonElement);
    fireEvent.click(buttons[1]);
    await waitFor(() => expect(callsOf(invoke, 'export_report')).toHaveLength(1));
    expect(buttons.map((b) => b.disabled)).toEqual([true, true]);
    fireEvent.click(buttons[1]);
    fireEvent.click(buttons[0]);
    answer(2);
    expect((await screen.findByRole('alert')).textContent).toBe('2 rows saved to /tmp/sales.xlsx');
    expect(buttons.map((b) => b.disabled)).toEqual([false, false]);
    expect(callsOf(invoke, 'export_report')).toHaveLength(1);
  });

  it('ends a cancelled export silently and shows a failed one', async () => {
    let path: string | null = null;
    const { invoke } = open(admin(), {
      ...baseHandlers({ sales: salesReport }),
      shell_save_dialog: () => path,
      export_report: () => {
        throw refusal('export_failed', 'errors.exportFailed');
      },
    });
    await screen.findByTestId('report-table');
    fireEvent.click(screen.getByRole('button', { name: 'CSV' }));
    await waitFor(() => expect(callsOf(invoke, 'shell_save_dialog')).toHaveLength(1));
    expect(callsOf(invoke, 'export_report')).toHaveLength(0);
    expect(screen.queryByRole('alert')).toBeNull();
    path = '/readonly/x.csv';
    fireEvent.click(screen.getByRole('button', { name: 'CSV' }));
    expect((await screen.findByRole('alert')).textContent).toBe('The file could not be saved there. Choose another folder.');
  });

  it.each([
    ['a 3-column report on A4', 'sales', 'a4'],
    ['a 7-column report on A4 landscape', 'daily', 'a4l'],
  ])('prints %s', async (_, id, size) => {
    const { print } = open(admin(), baseHandlers({ sales: salesReport, daily: wideReport }));
    await screen.findByTestId('report-table');
    if (id === 'daily') {
      choose('Sales & revenue by day');
      await screen.findByRole('heading', { name: 'Sales & revenue by day' });
      await waitFor(() => expect(screen.getAllByRole('columnheader')).toHaveLength(7));
    }
    fireEvent.click(screen.getByRole('button', { name: 'Print' }));
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    expect(print.mock.calls[0][1]).toBe(size);
  });

  it('shows a printout that fails', async () => {
    const print = vi.fn<PrintFunction>(async () => {
      throw refusal('print_failed', 'errors.internal');
    });
    open(admin(), baseHandlers({ sales: salesReport }), '/reports', print);
    await screen.findByTestId('report-table');
    fireEvent.click(screen.getByRole('button', { name: 'Print' }));
    const alert = await screen.findByRole('alert');
    expect(alert.className).toContain('destructive');
    expect(alert.textContent).not.toBe('');
  });
});
