// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { Module, ProductData, ProductDetail } from '../../bridge/bindings.gen';
import { callsOf, installBridge, type Handlers } from '../../testing/fakeBridge';
import { productRow } from '../../testing/productRow';
import { emptyProduct } from './productForm';
import { ProductForm } from './ProductForm';
import { lookups, renderInShop } from './productTestKit';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

function open(data: Partial<ProductData>, modules: Module[] = [], handlers: Handlers = {}) {
  const start: ProductDetail = {
    id: 5,
    variantId: 51,
    data: { ...emptyProduct(), name: 'Soap', retailPricePaisa: 4500, ...data },
    imageDataUrl: null,
    stockMilli: 0,
    createdAt: '',
    updatedAt: '',
  };
  const invoke = installBridge({ product_lookups: () => lookups, save_product: () => start, convert_units: () => null, ...handlers });
  renderInShop(<ProductForm detail={start} onClose={() => undefined} onSaved={vi.fn()} />, { modules });
  return invoke;
}

async function sent(invoke: ReturnType<typeof installBridge>): Promise<ProductData> {
  fireEvent.click(screen.getByRole('button', { name: 'Save' }));
  await waitFor(() => expect(callsOf(invoke, 'save_product')).toHaveLength(1));
  return (callsOf(invoke, 'save_product')[0].input as { data: ProductData }).data;
}

const pack = (n: number) => screen.getByTestId(`pack-${n}`);
const counterUnit = () => screen.queryByRole('combobox', { name: 'Counter unit' }) as HTMLSelectElement | null;

describe('Units and packs', () => {
  it('asks for the unit first', async () => {
    open({});
    expect(await screen.findByText("Choose the item's unit first to add the units you buy it in (carton, drum…).")).toBeTruthy();
  });

  it.each([
    [null, 12000, '12'],
    [24000, 24000, '24'],
  ])('adds the first free unit with the shop conversion %j, else a dozen', async (answer, factor, shown) => {
    const invoke = open({ unitId: 1 }, [], { convert_units: () => answer });
    await screen.findAllByRole('option', { name: 'Carton' });
    fireEvent.click(screen.getByRole('button', { name: 'Add a unit or pack' }));
    await waitFor(() => expect((within(pack(1)).getByRole('textbox', { name: 'How many in it' }) as HTMLInputElement).value).toBe(shown));
    expect(callsOf(invoke, 'convert_units')).toEqual([{ fromUnitId: 2, toUnitId: 1 }]);
    expect((await sent(invoke)).purchaseUnits).toEqual([{ unitId: 2, factorMilli: factor, sellable: false, salePricePaisa: null }]);
  });

  it('marks a factor of 0, -2 or 1,5 invalid and keeps the last good one', async () => {
    const invoke = open({ unitId: 1, purchaseUnits: [{ unitId: 2, factorMilli: 24000, sellable: false, salePricePaisa: null }] });
    const factor = within(pack(1)).getByRole('textbox', { name: 'How many in it' });
    for (const typed of ['0', '-2', '1,5']) {
      fireEvent.change(factor, { target: { value: typed } });
      expect(factor.getAttribute('aria-invalid')).toBe('true');
    }
    expect((await sent(invoke)).purchaseUnits?.[0].factorMilli).toBe(24000);
  });

  it('offers sellable units as counter units and goes back to the base unit when the chosen one stops selling', async () => {
    const invoke = open({
      unitId: 1,
      saleUnitId: 2,
      purchaseUnits: [
        { unitId: 2, factorMilli: 24000, sellable: true, salePricePaisa: null },
        { unitId: 3, factorMilli: 12000, sellable: true, salePricePaisa: 50000 },
      ],
    });
    await screen.findAllByRole('option', { name: 'Carton' });
    expect(
      within(counterUnit()!)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['Piece', 'Carton', 'Dozen']);
    expect((within(pack(1)).getByRole('textbox', { name: 'Price per Carton' }) as HTMLInputElement).placeholder).toBe('1080');
    fireEvent.click(within(pack(1)).getByRole('checkbox', { name: 'Sell by the Carton at the counter' }));
    expect(counterUnit()!.value).toBe('');
    fireEvent.click(within(pack(2)).getByRole('checkbox', { name: 'Sell by the Dozen at the counter' }));
    expect(counterUnit()).toBeNull();
    const data = await sent(invoke);
    expect(data.saleUnitId).toBeNull();
    expect(data.purchaseUnits?.map((p) => [p.sellable, p.salePricePaisa])).toEqual([
      [false, null],
      [false, null],
    ]);
  });

  it.each([
    ['the counter unit', null, 1],
    ['another unit', 2, 2],
  ])('removing %s leaves the counter unit %j', async (_what, after, removed) => {
    const invoke = open({
      unitId: 1,
      saleUnitId: 2,
      purchaseUnits: [
        { unitId: 2, factorMilli: 24000, sellable: true, salePricePaisa: null },
        { unitId: 3, factorMilli: 12000, sellable: false, salePricePaisa: null },
      ],
    });
    await screen.findAllByRole('option', { name: 'Carton' });
    fireEvent.click(within(pack(removed)).getByRole('button', { name: 'Delete' }));
    expect((await sent(invoke)).saleUnitId).toBe(after);
  });

  it('links a loose item to its pack and clears both the pack and the loose units with Delete', async () => {
    const invoke = open({ unitId: 1 }, ['loose_units'], {
      search_products: () => ({ rows: [productRow({ id: 9, name: 'Engine oil drum 208L' })], total: 1 }),
      get_product: () => ({
        id: 9,
        variantId: 91,
        data: { ...emptyProduct(), name: 'Engine oil drum 208L' },
        imageDataUrl: null,
        stockMilli: 0,
        createdAt: '',
        updatedAt: '',
      }),
    });
    fireEvent.change(screen.getByPlaceholderText('Find the pack item (drum, carton)'), { target: { value: 'dr' } });
    fireEvent.click(await screen.findByRole('button', { name: 'Engine oil drum 208L' }));
    expect(callsOf(invoke, 'search_products').at(-1)).toEqual({
      filter: { q: 'dr', categoryId: null, kind: 'stock', includeInactive: false, lowStock: false, limit: 8, offset: 0 },
    });
    await screen.findByText('Engine oil drum 208L');
    fireEvent.change(screen.getByRole('textbox', { name: 'Loose units per pack' }), { target: { value: '208' } });
    fireEvent.click(within(screen.getByTestId('loose-item')).getByRole('button', { name: 'Delete' }));
    const data = await sent(invoke);
    expect([data.parentProductId, data.packQtyMilli]).toEqual([null, null]);
  });
});

describe('VariantsEditor in the form', () => {
  it('makes one variant per pair only on "Make the variants", keeping an existing pair as it was', async () => {
    const kept = {
      id: 7,
      option1: 'S',
      option2: 'Red',
      sku: 'TS-S',
      barcode: '111',
      retailPricePaisa: 99900,
      discountedPricePaisa: null,
      isActive: true,
      stockMilli: 4000,
    };
    const invoke = open(
      {
        options: [
          { name: 'Size', values: ['S'] },
          { name: 'Colour', values: ['Red'] },
        ],
        variants: [kept],
      },
      ['variants'],
    );
    const editor = screen.getByTestId('variants-editor');
    fireEvent.change(within(editor).getByRole('textbox', { name: 'Values of option 1 (comma between)' }), { target: { value: 'S, M, S' } });
    expect(within(editor).getAllByRole('row')).toHaveLength(2);
    fireEvent.click(within(editor).getByRole('button', { name: 'Make the variants' }));
    expect(
      within(editor)
        .getAllByRole('row')
        .map((r) => r.firstChild?.textContent),
    ).toEqual(['Variant', 'S / Red', 'M / Red']);
    fireEvent.change(within(editor).getByRole('textbox', { name: 'Code for M / Red' }), { target: { value: 'TS-M' } });
    fireEvent.change(within(editor).getByRole('textbox', { name: 'Price for M / Red' }), { target: { value: '' } });
    const data = await sent(invoke);
    expect(data.options).toEqual([
      { name: 'Size', values: ['S', 'M'] },
      { name: 'Colour', values: ['Red'] },
    ]);
    expect(data.variants).toEqual([
      kept,
      {
        id: null,
        option1: 'M',
        option2: 'Red',
        sku: 'TS-M',
        barcode: '',
        retailPricePaisa: 4500,
        discountedPricePaisa: null,
        isActive: true,
        stockMilli: 0,
      },
    ]);
  });
});
