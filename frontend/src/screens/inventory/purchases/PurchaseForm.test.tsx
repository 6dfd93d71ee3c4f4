// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../../i18n/i18n';
import { StatusContext } from '../../../app/StatusContext';
import { callsOf, installBridge, renderWithCache, statusRecord, user } from '../../../testing/fakeBridge';
import { productLookupsRecord, unitRecord } from '../../../testing/productLookups';
import { productRow } from '../../../testing/productRow';
import { PurchaseForm } from './PurchaseForm';
import { productDetail, poView } from './purchaseTestKit';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const oil = productRow({ id: 1, variantId: 11, code: 'A100', name: 'Engine oil 4L' });
const wash = productRow({ id: 2, variantId: 21, code: 'S1', name: 'Car wash', kind: 'service' });

function mount(mode: 'stockIn' | 'order') {
  const invoke = installBridge({
    product_lookups: () => productLookupsRecord({ units: [unitRecord(1, 'pc')], suppliers: [{ id: 2, name: 'Karachi Lubes' }] }),
    list_warehouses: () => [],
    list_payment_types: () => [
      { id: 1, code: 'cash', name: 'Cash', isCash: true, isSystem: true, isActive: true },
      { id: 4, code: 'bank', name: 'Bank transfer', isCash: false, isSystem: false, isActive: true },
    ],
    search_products: (args) => {
      const q = (args.filter as { q: string }).q;
      return { rows: [oil, wash].filter((r) => r.code === q), total: 1 };
    },
    get_product: () => productDetail({ unitId: 1, costPaisa: 40_000 }),
    product_units: () => [],
    stock_in: () => poView({ status: 'received' }),
    save_purchase_order: (args) => poView({ status: args.ordered ? 'ordered' : 'draft' }),
  });
  const onSaved = vi.fn();
  renderWithCache(
    <StatusContext.Provider value={statusRecord({ session: user(1, 'Imran Khan', 'admin'), modules: [] })}>
      <PurchaseForm mode={mode} start={null} editing={null} onClose={() => undefined} onSaved={onSaved} />
    </StatusContext.Provider>,
  );
  return { invoke, onSaved };
}

async function scan(code: string) {
  const box = screen.getByPlaceholderText('Add item: name, code or barcode');
  fireEvent.change(box, { target: { value: code } });
  fireEvent.keyDown(box, { key: 'Enter' });
}

const total = () => screen.getByTestId('purchase-total').textContent;
const chooseSupplier = async (id: string) => {
  await screen.findByRole('option', { name: 'Karachi Lubes' });
  fireEvent.change(document.getElementById('po-supplier')!, { target: { value: id } });
};

describe('PurchaseForm stock in', () => {
  it('refuses a service item and buys stock items on credit when nothing is paid', async () => {
    const { invoke, onSaved } = mount('stockIn');
    await scan('S1');
    expect(await screen.findByText('Only stock items can be bought in.')).toBeTruthy();
    expect(screen.getByText('No items yet.')).toBeTruthy();
    await scan('3*A100');
    await screen.findByText('Engine oil 4L');
    expect(screen.queryByText('Only stock items can be bought in.')).toBeNull();
    expect(total()).toContain('1,200');

    expect(document.getElementById('po-paid')).toBeNull();
    await chooseSupplier('2');
    const paid = document.getElementById('po-paid') as HTMLInputElement;
    expect(paid.value).toBe('1200');
    expect(screen.queryByTestId('on-credit')).toBeNull();
    fireEvent.change(paid, { target: { value: '0' } });
    expect(screen.getByTestId('on-credit').textContent).toMatch(/1,200.*on credit/);
    await screen.findByRole('option', { name: 'Bank transfer' });
    fireEvent.change(document.getElementById('po-paytype')!, { target: { value: '4' } });

    fireEvent.click(screen.getByTestId('save-purchase'));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    const [call] = callsOf(invoke, 'stock_in');
    expect(call.pay).toEqual({ amountPaisa: 0, paymentTypeId: 4, reference: '' });
    expect(call.input).toMatchObject({ supplierId: 2, lines: [{ variantId: 11, qtyMilli: 3000, pricePaisa: 40_000, unitId: null }] });
  });

  it('sends nothing paid for a purchase without a supplier', async () => {
    const { invoke, onSaved } = mount('stockIn');
    await scan('A100');
    await screen.findByText('Engine oil 4L');
    fireEvent.click(screen.getByTestId('save-purchase'));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(callsOf(invoke, 'stock_in')[0].pay).toEqual({ amountPaisa: 0, paymentTypeId: null, reference: '' });
  });
});

describe('PurchaseForm foot', () => {
  it('reads the sums downwards in the order they add up, discount and charges taken off and added', async () => {
    mount('stockIn');
    await scan('3*A100');
    await screen.findByText('Engine oil 4L');
    fireEvent.change(screen.getByLabelText('Discount'), { target: { value: '200' } });
    fireEvent.change(screen.getByLabelText('Other charges (freight…)'), { target: { value: '50' } });
    const sums = screen.getByTestId('purchase-sums');
    const labels = [...sums.querySelectorAll('span, label')].map((e) => e.textContent).filter((text) => /^[A-Z][a-z]+( |$)/.test(text ?? ''));
    expect(labels).toEqual(['Subtotal', 'Discount', 'Other charges (freight…)', 'Total']);
    expect(total()).toContain('1,050');
    expect(screen.getByLabelText('Notes').closest('[data-testid="purchase-sums"]')).toBeNull();
  });
});

describe('PurchaseForm order', () => {
  // legend: button, ordered flag sent
  it.each<[string, boolean]>([
    ['Save draft', false],
    ['Place order', true],
  ])('%s sends ordered %j', async (button, ordered) => {
    const { invoke, onSaved } = mount('order');
    expect(screen.getByRole('button', { name: button })).toHaveProperty('disabled', true);
    await scan('A100');
    await screen.findByText('Engine oil 4L');
    // Without a supplier the press goes to the supplier box, marked, and sends nothing.
    fireEvent.click(screen.getByRole('button', { name: button }));
    const supplier = document.getElementById('po-supplier')!;
    expect(document.activeElement).toBe(supplier);
    expect(supplier.getAttribute('aria-invalid')).toBe('true');
    expect(document.getElementById(supplier.getAttribute('aria-describedby')!)?.textContent).toBe('Choose the supplier.');
    expect(callsOf(invoke, 'save_purchase_order')).toEqual([]);
    await chooseSupplier('2');
    expect(supplier.getAttribute('aria-invalid')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: button }));
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
    expect(callsOf(invoke, 'save_purchase_order')[0]).toMatchObject({ id: null, ordered, input: { supplierId: 2 } });
  });
});
