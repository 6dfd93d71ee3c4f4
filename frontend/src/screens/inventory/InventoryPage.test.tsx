// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation, useNavigationType } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import { StatusContext } from '../../app/StatusContext';
import type { BatchRow, Permissions, PoRow, ReorderRow, StockRow, Supplier, TransferPreview, Warehouse } from '../../bridge/bindings.gen';
import { callsOf, installBridge, noPermissions, renderWithCache, statusRecord, user, type Handlers } from '../../testing/fakeBridge';
import { productRow } from '../../testing/productRow';
import { tableText } from '../../testing/tableText';
import { poView, productDetail } from './purchases/purchaseTestKit';
import { InventoryPage } from './InventoryPage';
import { PurchasesRedirect } from './PurchasesRedirect';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.__TDM_IPC__;
});

function stockRow(over: Partial<StockRow> = {}): StockRow {
  return {
    variantId: 7,
    productId: 7,
    name: 'Engine oil 4L',
    name2: '',
    code: 'EO4',
    unitCode: 'pc',
    isFractional: false,
    qtyMilli: 12_000,
    damagedMilli: 0,
    costPaisa: 250_000,
    valuePaisa: 3_000_000,
    retailPricePaisa: 300_000,
    reorderPointMilli: 0,
    hasBatches: false,
    isSerialized: false,
    opensFrom: null,
    packQtyMilli: null,
    ...over,
  };
}

const main: Warehouse = { id: 1, name: 'Shop', isDefault: true, isActive: true };
const godown: Warehouse = { id: 2, name: 'Godown', isDefault: false, isActive: true };

const allowed: Permissions = { ...noPermissions, canAddInventory: true };

interface Options {
  role?: 'admin' | 'manager' | 'cashier';
  modules?: string[];
  permissions?: Permissions;
}

/** The address, its navigation state and how it was reached (PUSH or REPLACE). */
function ShowState() {
  const location = useLocation();
  const how = useNavigationType();
  return <pre data-testid="state">{`${location.pathname + location.search} ${JSON.stringify(location.state)} ${how}`}</pre>;
}

function open(path: string, handlers: Handlers, { role = 'admin', modules = [], permissions = allowed }: Options = {}) {
  const invoke = installBridge({
    stock_list: () => ({ rows: [stockRow()], total: 1 }),
    list_warehouses: () => [main],
    ...handlers,
  });
  renderWithCache(
    <StatusContext.Provider value={statusRecord({ session: user(1, 'Imran Khan', role), modules: modules as never, permissions })}>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/inventory" element={<InventoryPage />} />
          <Route path="/purchases" element={<PurchasesRedirect />} />
        </Routes>
        <ShowState />
      </MemoryRouter>
    </StatusContext.Provider>,
  );
  return invoke;
}

const tabNames = () => screen.getAllByRole('tab').map((tab) => tab.textContent);

const adjusted = { qtyMilli: 0, damagedMilli: 0, changeMilli: 0 };

describe('the inventory frame', () => {
  it('gives a cashier without stock rights only the stock, expiry, supplier and warehouse tabs, and no money or changes', async () => {
    open('/inventory?tab=reorder', {}, { role: 'cashier', modules: ['batches_expiry'], permissions: noPermissions });
    expect(tabNames()).toEqual(['Stock', 'Expiry', 'Suppliers', 'Warehouses']);
    expect(screen.getByRole('tab', { name: 'Stock' }).getAttribute('aria-selected')).toBe('true');
    await screen.findByText('Engine oil 4L');
    expect(tableText(screen.getByTestId('stock-list'))[0]).toEqual(['Name', 'Code', 'In stock', 'Damaged', 'Reorder at', '']);
    expect(screen.queryByRole('button', { name: 'Adjust' })).toBeNull();
    expect(screen.queryByText(/Stock value/)).toBeNull();
  });

  it('opens the stock tab for an expiry address while the module is off', async () => {
    open('/inventory?tab=expiry', {});
    expect(tabNames()).toEqual(['Stock', 'Purchases', 'Reorder', 'Transfers', 'Suppliers', 'Warehouses']);
    expect(screen.getByRole('tab', { name: 'Stock' }).getAttribute('aria-selected')).toBe('true');
    await screen.findByTestId('stock-list');
  });

  it('shows the suppliers inside the frame, the tab choice replacing the address in place', async () => {
    open('/inventory', { list_suppliers: () => [supplier] }, { role: 'cashier', permissions: noPermissions });
    fireEvent.click(screen.getByRole('tab', { name: 'Suppliers' }));
    expect(await screen.findByText('Lahore Lubes')).toBeTruthy();
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Inventory');
    expect(screen.getByRole('tab', { name: 'Suppliers' }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByTestId('state').textContent).toBe('/inventory?tab=suppliers null REPLACE');
  });

  // legend: address, role's rights, the frame's address, the tab shown
  it.each([
    ['/inventory?tab=purchases', allowed, '/inventory?tab=purchases null POP', 'Purchases'],
    ['/purchases', allowed, '/inventory?tab=purchases null REPLACE', 'Purchases'],
    ['/purchases?tab=suppliers', allowed, '/inventory?tab=suppliers null REPLACE', 'Suppliers'],
    ['/purchases', noPermissions, '/inventory?tab=suppliers null REPLACE', 'Suppliers'],
  ])('opens %s inside the frame', async (path, permissions, address, tab) => {
    open(path, { list_purchase_orders: () => ({ rows: [poRow], total: 1 }), list_suppliers: () => [supplier] }, { permissions });
    await screen.findByText(tab === 'Purchases' ? 'PO-0007' : 'Lahore Lubes');
    expect(screen.getByRole('tab', { name: tab }).getAttribute('aria-selected')).toBe('true');
    expect(screen.getByTestId('state').textContent).toBe(address);
  });

  it('opens a purchase by Enter on its row and keeps the key from pressing anything in the dialog', async () => {
    open('/inventory?tab=purchases', { list_purchase_orders: () => ({ rows: [poRow], total: 1 }), get_purchase_order: () => poView() });
    const row = (await screen.findByText('PO-0007')).closest('tr')!;
    row.focus();
    expect(fireEvent.keyDown(row, { key: 'Enter' })).toBe(false);
    const dialog = await screen.findByRole('dialog');
    await waitFor(() => expect(document.activeElement).toBe(within(dialog).getByRole('button', { name: 'Edit' })));
  });
});

const supplier: Supplier = {
  id: 4,
  data: {
    companyName: 'Lahore Lubes',
    contactPerson: '',
    phone: '',
    phone2: '',
    email: '',
    address: '',
    city: '',
    ntn: '',
    notes: '',
    isActive: true,
  },
  balancePaisa: 0,
  products: 0,
};

const poRow: PoRow = {
  id: 7,
  poNo: 'PO-0007',
  status: 'ordered',
  supplierName: 'Karachi Lubes',
  supplierInvoiceNo: '',
  orderDate: '2026-12-01',
  receivedDate: null,
  items: 1,
  totalPaisa: 100_000,
  payablePaisa: 0,
  paidPaisa: 0,
  deleted: false,
};

describe('the stock tab', () => {
  it('colours stock by its level and sums the value of the rows on screen only', async () => {
    open('/inventory', {
      stock_list: () => ({
        rows: [
          stockRow(),
          stockRow({ variantId: 8, name: 'Filter', qtyMilli: -2000, valuePaisa: 0 }),
          stockRow({ variantId: 9, name: 'Wiper', qtyMilli: 3000, reorderPointMilli: 5000, valuePaisa: 150_000, damagedMilli: 1000 }),
        ],
        total: 250,
      }),
    });
    await screen.findByText('Wiper');
    const rows = tableText(screen.getByTestId('stock-list'));
    expect(rows.slice(1).map((r) => r.slice(0, 5))).toEqual([
      ['Engine oil 4L', 'EO4', '12 pc', '', ''],
      ['Filter', 'EO4', '-2 pc', '', ''],
      ['Wiper', 'EO4', '3 pc', '1', '5'],
    ]);
    expect(screen.getByText('-2 pc').classList.contains('text-destructive')).toBe(true);
    expect(screen.getByText('3 pc').classList.contains('text-warning')).toBe(true);
    expect(screen.getByText('12 pc').className).not.toMatch(/text-(warning|destructive)/);
    expect(screen.getByTestId('stock-showing').textContent).toContain('Showing 3 of 250');
    expect(screen.getByTestId('stock-value').textContent).toContain('31,500');
    expect(screen.getByRole('button', { name: 'Show more' })).toBeTruthy();
  });

  it('hides the warehouse choice while only one warehouse exists and sends the chosen one otherwise', async () => {
    const invoke = open('/inventory', { list_warehouses: () => [main, godown] }, { modules: ['warehouses'] });
    fireEvent.change(await screen.findByLabelText('Warehouse'), { target: { value: '2' } });
    await waitFor(() => expect(callsOf(invoke, 'stock_list').at(-1)?.filter).toMatchObject({ warehouseId: 2 }));
    cleanup();
    open('/inventory', {}, { modules: ['warehouses'] });
    await screen.findByText('Engine oil 4L');
    expect(screen.queryByLabelText('Warehouse')).toBeNull();
  });

  it('announces what opening packs adds before sending', async () => {
    const invoke = open('/inventory', {
      stock_list: () => ({ rows: [stockRow({ name: 'Oil loose', unitCode: 'L', opensFrom: 'Oil drum', packQtyMilli: 12_000 })], total: 1 }),
      open_pack: () => ({ packLeftMilli: 0, looseNowMilli: 24_000, looseCostPaisa: 0 }),
    });
    expect(await screen.findByText('Opened from Oil drum (12 per pack)')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Open pack' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('Packs to open'), { target: { value: '2' } });
    expect(dialog.textContent).toContain('This adds 24 L of Oil loose.');
    fireEvent.change(within(dialog).getByLabelText('Packs to open'), { target: { value: '0' } });
    expect(within(dialog).getByRole('button', { name: 'Open pack' }) as HTMLButtonElement).toHaveProperty('disabled', true);
    fireEvent.change(within(dialog).getByLabelText('Packs to open'), { target: { value: '2' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Open pack' }));
    await waitFor(() => expect(callsOf(invoke, 'open_pack')).toEqual([{ input: { looseVariantId: 7, packsMilli: 2000, warehouseId: null } }]));
  });
});

describe('the adjust dialog', () => {
  async function adjust(row: Partial<StockRow>, modules: string[] = [], handlers: Handlers = {}) {
    const invoke = open(
      '/inventory',
      { stock_list: () => ({ rows: [stockRow(row)], total: 1 }), adjust_stock: () => adjusted, ...handlers },
      { modules },
    );
    fireEvent.click(await screen.findByRole('button', { name: 'Adjust' }));
    return { invoke, dialog: await screen.findByRole('dialog') };
  }

  it.each([
    [false, '1.5', true],
    [true, '1.5', false],
    [false, '2', false],
  ])('fractional %s: %s marks the box invalid %s', async (isFractional, typed, invalid) => {
    const { dialog } = await adjust({ isFractional });
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: 'monthly count' } });
    fireEvent.change(within(dialog).getByLabelText('Counted'), { target: { value: typed } });
    expect(within(dialog).getByLabelText('Counted').getAttribute('aria-invalid')).toBe(String(invalid));
    expect(within(dialog).getByRole('button', { name: 'Save' }).hasAttribute('disabled')).toBe(invalid);
  });

  it('asks serial numbers for add and take out only, and sends them with the adjustment', async () => {
    const { invoke, dialog } = await adjust({ isSerialized: true }, ['serials']);
    const modes = within(dialog).getByRole('radiogroup', { name: 'What happened' });
    const asked = [];
    for (const name of ['Stock count', 'Add', 'Take out', 'Damaged', 'Throw away damaged', 'Write off']) {
      fireEvent.click(within(modes).getByRole('radio', { name }));
      if (within(dialog).queryByLabelText('Serial numbers')) asked.push(name);
    }
    expect(asked).toEqual(['Add', 'Take out']);
    fireEvent.click(within(modes).getByRole('radio', { name: 'Add' }));
    expect(dialog.textContent).toContain('Found more, or a correction upwards.');
    fireEvent.change(within(dialog).getByLabelText('Quantity'), { target: { value: '2' } });
    fireEvent.change(within(dialog).getByLabelText('Serial numbers'), { target: { value: 'SN1, SN2' } });
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: 'ab' } });
    expect(within(dialog).getByRole('button', { name: 'Save' }) as HTMLButtonElement).toHaveProperty('disabled', true);
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: 'found in back' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(callsOf(invoke, 'adjust_stock')).toEqual([
      { input: { variantId: 7, warehouseId: null, batchId: null, mode: 'add', qtyMilli: 2000, reason: 'found in back', serials: ['SN1', 'SN2'] } },
    ]);
  });

  it('keeps the dialog open with the translated refusal', async () => {
    const { dialog } = await adjust({}, [], {
      adjust_stock: () => {
        throw { code: 'validation', messageKey: 'errors.damagedQuantity' };
      },
    });
    fireEvent.click(within(dialog).getByRole('radio', { name: 'Throw away damaged' }));
    fireEvent.change(within(dialog).getByLabelText('Quantity'), { target: { value: '1' } });
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: 'binned' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect(await within(dialog).findByText('There are not that many damaged.')).toBeTruthy();
  });
});

describe('the expiry tab', () => {
  const batch = (over: Partial<BatchRow>): BatchRow => ({
    batchId: 9,
    variantId: 7,
    name: 'Syrup',
    code: 'S1',
    batchNo: 'B-77',
    mfgDate: null,
    expiryDate: '2026-09-01',
    warehouseId: 1,
    warehouse: 'Shop',
    qtyMilli: 2500,
    costPaisa: 100,
    expired: true,
    ...over,
  });

  it('lists batches within the chosen days and writes one off with the batch preset, fractions allowed', async () => {
    const invoke = open(
      '/inventory?tab=expiry',
      {
        list_batches: () => [batch({}), batch({ batchId: 10, batchNo: '', expiryDate: null, expired: false, qtyMilli: 4000 })],
        variant_lots: () => ({ batches: [batch({})], serials: [] }),
        adjust_stock: () => adjusted,
      },
      { modules: ['batches_expiry'] },
    );
    await screen.findByText('B-77');
    expect(callsOf(invoke, 'list_batches')[0].filter).toEqual({ variantId: null, expiringWithinDays: 60, warehouseId: null });
    expect(
      tableText(screen.getByTestId('expiry-list'))
        .slice(1)
        .map((r) => r.slice(1, 5)),
    ).toEqual([
      ['B-77', '01-09-2026 · expired', 'Shop', '2.5'],
      ['—', '—', 'Shop', '4'],
    ]);
    fireEvent.change(screen.getByLabelText('Show'), { target: { value: '0' } });
    await waitFor(() => expect(callsOf(invoke, 'list_batches').at(-1)?.filter).toMatchObject({ expiringWithinDays: 0 }));
    fireEvent.click((await screen.findAllByRole('button', { name: 'Write off' }))[0]);
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByRole('radio', { name: 'Write off' }).getAttribute('aria-checked')).toBe('true');
    expect(within(dialog).getByLabelText('Quantity') as HTMLInputElement).toHaveProperty('value', '2.5');
    await waitFor(() => expect(within(dialog).getByLabelText('Batch') as HTMLSelectElement).toHaveProperty('value', '9'));
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: 'expired' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() =>
      expect(callsOf(invoke, 'adjust_stock')[0]?.input).toMatchObject({ mode: 'write_off', batchId: 9, qtyMilli: 2500, warehouseId: 1 }),
    );
  });
});

describe('the serials tab', () => {
  it('asks nothing under three characters and trims what it sends', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const invoke = open('/inventory?tab=serials', { serial_lookup: () => [] }, { modules: ['serials'] });
    const box = screen.getByRole('searchbox');
    fireEvent.change(box, { target: { value: 'ab' } });
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(callsOf(invoke, 'serial_lookup')).toEqual([]);
    fireEvent.change(box, { target: { value: '  abc ' } });
    await act(() => vi.advanceTimersByTimeAsync(300));
    await waitFor(() => expect(callsOf(invoke, 'serial_lookup')).toEqual([{ q: 'abc' }]));
    expect(await screen.findByText('Nothing found.')).toBeTruthy();
  });
});

describe('the reorder tab', () => {
  const row = (variantId: number, supplierId: number, suggestedMilli: number): ReorderRow => ({
    variantId,
    productId: variantId,
    name: `Item ${variantId}`,
    code: `C${variantId}`,
    unitCode: 'pc',
    stockMilli: 1000,
    reorderPointMilli: 5000,
    suggestedMilli,
    costPaisa: 10_000,
    supplierId,
    supplier: `Supplier ${supplierId}`,
  });

  it('hands the first supplier’s rows to the purchase order form on the purchases tab, once', async () => {
    open('/inventory?tab=reorder', {
      product_lookups: () => ({ categories: [], brands: [], units: [], suppliers: [{ id: 4, name: 'Supplier 4' }] }),
      reorder_list: () => [row(1, 4, 9000), row(2, 5, 3000), row(3, 4, 6000)],
      get_product: () => productDetail(),
      product_units: () => [],
      list_payment_types: () => [],
      list_purchase_orders: () => ({ rows: [], total: 0 }),
    });
    await screen.findByText('Item 3');
    fireEvent.click(screen.getByRole('button', { name: 'Order (first supplier)' }));
    await waitFor(() => expect(screen.getByTestId('state').textContent).toBe('/inventory?tab=purchases null REPLACE'));
    expect(screen.getByRole('tab', { name: 'Purchases' }).getAttribute('aria-selected')).toBe('true');
    expect(await screen.findByText('Item 3')).toBeTruthy();
    expect(screen.getByText('Item 1')).toBeTruthy();
    expect(screen.queryByText('Item 2')).toBeNull();
    expect((document.getElementById('po-supplier') as HTMLSelectElement).value).toBe('4');
  });

  it('shows nothing for a cancelled export and the saved count otherwise', async () => {
    let path: string | null = null;
    const invoke = open('/inventory?tab=reorder', {
      product_lookups: () => ({ categories: [], brands: [], units: [], suppliers: [] }),
      reorder_list: () => [row(1, 4, 9000)],
      shell_save_dialog: () => path,
      export_reorder: () => 1,
    });
    await screen.findByText('Item 1');
    fireEvent.click(screen.getByRole('button', { name: 'Export for supplier' }));
    await waitFor(() => expect(callsOf(invoke, 'shell_save_dialog')).toHaveLength(1));
    expect(callsOf(invoke, 'export_reorder')).toEqual([]);
    expect(screen.queryByTestId('reorder-notice')).toBeNull();
    path = '/tmp/r.csv';
    fireEvent.click(screen.getByRole('button', { name: 'Export for supplier' }));
    expect((await screen.findByTestId('reorder-notice')).textContent).toContain('1 row saved to /tmp/r.csv');
    expect(callsOf(invoke, 'export_reorder')).toEqual([{ supplierId: null, path: '/tmp/r.csv' }]);
  });
});

describe('transfers', () => {
  const product = productRow({ id: 7, variantId: 7, name: 'Engine oil 4L', code: 'EO4' });

  it('proposes the branch file name and leaves stock and dialog alone when the save is cancelled', async () => {
    const invoke = open('/inventory?tab=transfers', {
      list_transfers: () => [],
      search_products: () => ({ rows: [product], total: 1 }),
      get_product: () => productDetail({ isSerialized: false }),
      shell_save_dialog: () => null,
    });
    expect(await screen.findByText('No transfers yet.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Move between warehouses' })).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Send to a branch' }));
    const dialog = await screen.findByRole('dialog');
    const send = within(dialog).getByRole('button', { name: 'Take out and save file' });
    fireEvent.change(within(dialog).getByLabelText('Branch name'), { target: { value: 'Model Town #2' } });
    expect(send as HTMLButtonElement).toHaveProperty('disabled', true);
    const search = within(dialog).getByTestId('item-search');
    fireEvent.change(search, { target: { value: 'EO4' } });
    fireEvent.keyDown(search, { key: 'Enter' });
    await within(within(dialog).getByTestId('transfer-lines')).findByText('Engine oil 4L');
    fireEvent.click(send);
    await waitFor(() => expect(callsOf(invoke, 'shell_save_dialog')).toHaveLength(1));
    expect((callsOf(invoke, 'shell_save_dialog')[0].options as { defaultPath: string }).defaultPath).toMatch(
      /^transfer-Model-Town-2-\d{4}-\d\d-\d\d\.json$/,
    );
    expect(callsOf(invoke, 'export_branch_transfer')).toEqual([]);
    expect(screen.getByRole('dialog')).toBeTruthy();
  });

  it('never offers the source warehouse as the target of a move', async () => {
    open('/inventory?tab=transfers', { list_transfers: () => [], list_warehouses: () => [main, godown] }, { modules: ['warehouses'] });
    fireEvent.click(await screen.findByRole('button', { name: 'Move between warehouses' }));
    const dialog = await screen.findByRole('dialog');
    await waitFor(() => expect(within(dialog).getByLabelText('From') as HTMLSelectElement).toHaveProperty('value', '1'));
    const targets = () =>
      within(within(dialog).getByLabelText('To'))
        .getAllByRole('option')
        .map((o) => o.textContent);
    expect(targets()).toEqual(['—', 'Godown']);
    fireEvent.change(within(dialog).getByLabelText('From'), { target: { value: '2' } });
    expect(targets()).toEqual(['—', 'Shop']);
  });

  const preview = (over: Partial<TransferPreview>): TransferPreview => ({
    fileId: 'f1',
    fromShop: 'Ali Autos Gulberg',
    toBranch: 'Model Town',
    transferNo: 'TR-0004',
    businessDate: '2026-10-09',
    missing: 0,
    alreadyImported: false,
    lines: [
      {
        line: {
          code: 'EO4',
          barcode: '',
          name: 'Engine oil 4L',
          qtyMilli: 3000,
          unitCostPaisa: 0,
          batchNo: '',
          mfgDate: null,
          expiryDate: null,
          serials: [],
        },
        variantId: 7,
        localName: 'Engine oil 4L',
      },
    ],
    ...over,
  });

  it.each([
    [
      'a missing item',
      preview({ missing: 1, lines: [{ ...preview({}).lines[0], variantId: null, localName: null }] }),
      '1 item is not in this shop.',
    ],
    ['a file received before', preview({ alreadyImported: true }), 'This transfer file has already been received.'],
  ])('cannot book %s', async (_, answer, message) => {
    open('/inventory?tab=transfers', { list_transfers: () => [], shell_open_dialog: () => '/tmp/t.json', preview_branch_transfer: () => answer });
    fireEvent.click(await screen.findByRole('button', { name: 'Receive from a branch' }));
    const dialog = await screen.findByRole('dialog');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Choose transfer file…' }));
    expect(await within(dialog).findByText(message)).toBeTruthy();
    expect(within(dialog).getByTestId('transfer-from').textContent).toContain('From Ali Autos Gulberg · TR-0004 · 09-10-2026');
    expect(within(dialog).getByRole('button', { name: 'Receive into stock' }) as HTMLButtonElement).toHaveProperty('disabled', true);
    expect(within(dialog).queryByLabelText('Into warehouse')).toBeNull();
    if (answer.missing) expect(within(dialog).getByText('Not found').classList.contains('text-destructive')).toBe(true);
  });
});

describe('the warehouses tab', () => {
  it.each([
    ['admin', ['Inactive', 'Active']],
    ['manager', []],
  ] as const)('gives %s the buttons %j and none on the main warehouse', async (role, buttons) => {
    open(
      '/inventory?tab=warehouses',
      { list_warehouses: () => [main, godown, { id: 3, name: 'Old store', isDefault: false, isActive: false }] },
      { role, modules: ['warehouses'] },
    );
    const list = await screen.findByTestId('warehouse-list');
    await within(list).findByText('Old store');
    expect(
      within(list)
        .queryAllByRole('button')
        .map((b) => b.textContent),
    ).toEqual(buttons);
    expect(within(list).getAllByRole('listitem')[0].textContent).toContain('ShopMain');
    expect(screen.queryByRole('button', { name: 'Add warehouse' }) !== null).toBe(role === 'admin');
  });

  it('adds a warehouse and shows a taken name', async () => {
    let taken = false;
    const invoke = open(
      '/inventory?tab=warehouses',
      {
        save_warehouse: ({ name }) => {
          if (taken) throw { code: 'validation', messageKey: 'errors.warehouseTaken' };
          taken = true;
          return [main, { id: 4, name: name as string, isDefault: false, isActive: true }];
        },
      },
      { modules: ['warehouses'] },
    );
    const box = await screen.findByRole('textbox', { name: 'Name' });
    fireEvent.change(box, { target: { value: 'Back room' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add warehouse' }));
    expect(await screen.findByText('Back room')).toBeTruthy();
    expect(box as HTMLInputElement).toHaveProperty('value', '');
    expect(callsOf(invoke, 'save_warehouse')).toEqual([{ id: null, name: 'Back room', isActive: true }]);
    fireEvent.change(box, { target: { value: 'Back room' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add warehouse' }));
    expect(await screen.findByText('A warehouse with that name already exists.')).toBeTruthy();
  });
});
