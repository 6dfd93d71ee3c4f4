// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { Module, Permissions, ProductRow } from '../../bridge/bindings.gen';
import { callsOf, installBridge, noPermissions } from '../../testing/fakeBridge';
import { productRow } from '../../testing/productRow';
import { allPermissions, lookups, renderInShop } from './productTestKit';
import { ProductList } from './ProductList';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.__TDM_IPC__;
});

let rows: ProductRow[];
let total: number;
beforeEach(() => {
  rows = [
    productRow(),
    productRow({
      id: 2,
      variantId: 21,
      kind: 'service',
      name: 'Oil change labour',
      code: 'S1',
      retailPricePaisa: 150000,
      costPaisa: null,
      stockMilli: 0,
    }),
  ];
  total = 2;
});

function open(permissions: Permissions = allPermissions, modules: Module[] = []) {
  const invoke = installBridge({
    search_products: () => ({ rows, total }),
    product_lookups: () => lookups,
    delete_product: () => null,
    get_product: () => {
      throw { code: 'not_found', messageKey: 'errors.notFound' };
    },
  });
  return { invoke, ...renderInShop(<ProductList />, { permissions, modules }) };
}

const searches = (invoke: ReturnType<typeof installBridge>) => callsOf(invoke, 'search_products').map((c) => c.filter as Record<string, unknown>);
const lastSearch = (invoke: ReturnType<typeof installBridge>) => searches(invoke).at(-1) ?? {};
const heads = () => screen.getAllByRole('columnheader').map((h) => h.textContent);

describe('ProductList', () => {
  it('shows everything to a user who may change products and export them', async () => {
    open();
    await screen.findByText('Oil change labour');
    expect(heads()).toEqual(['Name', 'Item code', 'Category', 'Sale price', 'Purchase cost', 'Stock', '']);
    for (const name of ['Add product', 'Import CSV…', 'Export CSV…', 'Labels', 'Labels for Engine oil 4L'])
      expect(screen.getByRole('button', { name })).toBeTruthy();
    expect(screen.getAllByRole('button', { name: 'Edit' })).toHaveLength(2);
    expect(screen.getByTestId('product-count').textContent).toBe('Showing 2 of 2');
  });

  it('hides adding, editing, deleting, importing, costs and exporting without the rights, and a double click opens nothing', async () => {
    const { invoke } = open({ ...noPermissions });
    await screen.findByText('Oil change labour');
    expect(heads()).toEqual(['Name', 'Item code', 'Category', 'Sale price', 'Stock', '']);
    for (const name of ['Add product', 'Import CSV…', 'Export CSV…', 'Edit', 'Delete']) expect(screen.queryByRole('button', { name })).toBeNull();
    fireEvent.doubleClick(screen.getByText('Engine oil 4L'));
    expect(callsOf(invoke, 'get_product')).toHaveLength(0);
  });

  it('shows stock and kind per row: the unit and warning at the reorder point, a badge and a dash for services', async () => {
    rows = [productRow({ stockMilli: 2500, reorderPointMilli: 3000, unitCode: 'L', discountedPricePaisa: 420000 }), rows[1]];
    open();
    const [oil, service] = (await screen.findAllByTestId('product-row')).map((r) =>
      within(r)
        .getAllByRole('cell')
        .map((c) => c.textContent),
    );
    expect(oil).toEqual(['Engine oil 4L', 'A100', '', 'Rs. 4,500Rs. 4,200', 'Rs. 4,000', '2.5 L', 'EditDelete']);
    expect(service.slice(0, 6)).toEqual(['Oil change labourService', 'S1', '', 'Rs. 1,500', '', '—']);
    expect(screen.getByText('2.5 L').className).toContain('text-warning');
  });

  it('shows the part number, tyre size columns with their modules and asks for parts that fit only once a make is typed', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { invoke } = open(allPermissions, ['part_numbers', 'tyre_specs']);
    await screen.findByText('Oil change labour');
    expect(heads()).toContain('Part no.');
    expect(heads()).toContain('Tyre size');
    fireEvent.change(screen.getByRole('textbox', { name: 'Model' }), { target: { value: 'Corolla' } });
    fireEvent.change(screen.getByRole('textbox', { name: 'Year' }), { target: { value: '201' } });
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(lastSearch(invoke).fits).toBeNull();
    fireEvent.change(screen.getByRole('textbox', { name: 'Make' }), { target: { value: ' Toyota ' } });
    await act(() => vi.advanceTimersByTimeAsync(300));
    await waitFor(() => expect(lastSearch(invoke).fits).toEqual({ make: 'Toyota', model: 'Corolla', year: null }));
  });

  it('raises the page by 100 with Show more; typing a search starts again at 100, a check box does not', async () => {
    total = 250;
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { invoke } = open();
    fireEvent.click(await screen.findByRole('button', { name: 'Show more' }));
    await waitFor(() => expect(lastSearch(invoke).limit).toBe(200));
    fireEvent.click(screen.getByRole('checkbox', { name: 'Low stock only' }));
    await waitFor(() => expect(lastSearch(invoke)).toMatchObject({ limit: 200, lowStock: true }));
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'oil' } });
    await act(() => vi.advanceTimersByTimeAsync(300));
    await waitFor(() => expect(lastSearch(invoke)).toMatchObject({ q: 'oil', limit: 100, offset: 0, kind: null }));
  });

  it('opens labels for the stock rows on screen only, titled by their count', async () => {
    open();
    fireEvent.click(await screen.findByRole('button', { name: 'Labels' }));
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByText('1 item on screen')).toBeTruthy();
    expect(within(dialog).getByText('1 label')).toBeTruthy();
  });

  it('opens labels of a list of services only with no items', async () => {
    rows = [rows[1]];
    open();
    fireEvent.click(await screen.findByRole('button', { name: 'Labels' }));
    expect(await screen.findByText('0 items on screen')).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Print labels' })).toBeTruthy();
  });

  it.each([
    ['', 'No products yet. Add one or import a CSV file.'],
    ['zz', 'Nothing found.'],
  ])('with no rows and the search %j says %j', async (typed, text) => {
    rows = [];
    total = 0;
    open();
    if (typed) fireEvent.change(screen.getByRole('searchbox'), { target: { value: typed } });
    expect(await screen.findByText(text)).toBeTruthy();
    expect(screen.queryByTestId('product-count')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Labels' })).toBeNull();
  });

  it('deletes a product with its reason and fetches the list again', async () => {
    const { invoke } = open();
    await screen.findByText('Engine oil 4L');
    const searchesBefore = searches(invoke).length;
    fireEvent.click((await screen.findAllByRole('button', { name: 'Delete' }))[0]);
    expect(screen.getByRole('heading', { name: 'Delete Engine oil 4L?' })).toBeTruthy();
    fireEvent.change(screen.getByLabelText('Reason'), { target: { value: 'Duplicate item' } });
    fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(callsOf(invoke, 'delete_product')).toEqual([{ id: 1, reason: 'Duplicate item' }]));
    await waitFor(() => expect(searches(invoke).length).toBeGreaterThan(searchesBefore));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('leaves the list as it was when the product cannot be loaded for editing', async () => {
    const { invoke } = open();
    fireEvent.keyDown((await screen.findAllByTestId('product-row'))[0], { key: 'Enter' });
    await waitFor(() => expect(callsOf(invoke, 'get_product')).toEqual([{ id: 1 }]));
    expect(screen.queryByRole('dialog')).toBeNull();
  });
});
