// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { Module, ProductData, ProductDetail } from '../../bridge/bindings.gen';
import { callsOf, installBridge, refusal, type Handlers } from '../../testing/fakeBridge';
import { emptyProduct } from './productForm';
import { ProductForm } from './ProductForm';
import { lookups, renderInShop } from './productTestKit';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

function detail(data: Partial<ProductData>, imageDataUrl: string | null = null): ProductDetail {
  return {
    id: 5,
    variantId: 51,
    data: { ...emptyProduct(), name: 'Engine oil 4L', ...data },
    imageDataUrl,
    stockMilli: 0,
    createdAt: '',
    updatedAt: '',
  };
}

function open({ modules = [], start = null, handlers = {} }: { modules?: Module[]; start?: ProductDetail | null; handlers?: Handlers } = {}) {
  const saved = detail({});
  const invoke = installBridge({ product_lookups: () => lookups, save_product: () => saved, convert_units: () => null, ...handlers });
  const onSaved = vi.fn();
  const onClose = vi.fn();
  renderInShop(<ProductForm detail={start} onClose={onClose} onSaved={onSaved} />, { modules });
  return { invoke, onSaved, onClose };
}

const box = (name: string) => screen.getByRole('textbox', { name }) as HTMLInputElement;
const type = (name: string, value: string) => fireEvent.change(box(name), { target: { value } });
const saveButton = () => screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement;

/** Saves and answers the record sent. */
async function saveAndRead(invoke: ReturnType<typeof installBridge>) {
  fireEvent.click(saveButton());
  await waitFor(() => expect(callsOf(invoke, 'save_product')).toHaveLength(1));
  return callsOf(invoke, 'save_product')[0] as { id: number | null; input: { data: ProductData; image: unknown } };
}

describe('ProductForm', () => {
  it('adds a stock item without a type choice when services and packages are off, and sends the whole record', async () => {
    const { invoke, onSaved } = open();
    expect(screen.getByRole('heading', { name: 'Add product' })).toBeTruthy();
    expect(screen.queryByRole('combobox', { name: 'Type' })).toBeNull();
    expect(box('Name').parentElement?.className).toContain('md:col-span-2');
    type('Name', 'Brake fluid');
    type('Sale price', '450');
    type('Purchase cost', '380.5');
    type('Reorder at', '2.5');
    const sent = await saveAndRead(invoke);
    expect(sent.id).toBeNull();
    expect(sent.input).toEqual({
      data: { ...emptyProduct(), name: 'Brake fluid', retailPricePaisa: 45000, costPaisa: 38050, reorderPointMilli: 2500 },
      image: { kind: 'keep' },
    });
    await waitFor(() => expect(onSaved).toHaveBeenCalled());
  });

  it('says what is missing on Save, beside the box and linked to it, and sends nothing until it is fixed', async () => {
    const { invoke } = open();
    expect(saveButton().disabled).toBe(false);
    fireEvent.click(saveButton());
    const name = box('Name');
    expect(document.activeElement).toBe(name);
    expect(name.getAttribute('aria-invalid')).toBe('true');
    expect(document.getElementById(name.getAttribute('aria-describedby') ?? '')?.textContent).toBe('Enter a name.');
    type('Name', 'Brake fluid');
    expect(name.getAttribute('aria-describedby')).toBeNull();
    type('Sale price', '-4');
    fireEvent.click(saveButton());
    expect(document.activeElement).toBe(box('Sale price'));
    expect(document.getElementById(saveButton().getAttribute('aria-describedby') ?? '')?.textContent).toBe('Check the boxes marked in red.');
    expect(callsOf(invoke, 'save_product')).toEqual([]);
  });

  it('holds Save while the sale price is empty, and sends a cleared discounted price as none', async () => {
    const { invoke } = open({ start: detail({ retailPricePaisa: 50000, discountedPricePaisa: 45000 }) });
    type('Sale price', '');
    fireEvent.click(saveButton());
    expect(document.activeElement).toBe(box('Sale price'));
    type('Sale price', '520');
    type('Discounted price', '');
    expect(screen.queryByText('Check the boxes marked in red.')).toBeNull();
    const sent = await saveAndRead(invoke);
    expect([sent.id, sent.input.data.retailPricePaisa, sent.input.data.discountedPricePaisa]).toEqual([5, 52000, null]);
    expect(screen.getByText('Price changes are kept in the price history.')).toBeTruthy();
  });

  it('starts a new package with one car price at the sale price and shows packages their own sections', async () => {
    const { invoke } = open({ modules: ['services', 'wash_packages'] });
    const kinds = within(screen.getByRole('combobox', { name: 'Type' }))
      .getAllByRole('option')
      .map((o) => o.textContent);
    expect(kinds).toEqual(['Stock item', 'Service', 'Wash package', 'Membership']);
    type('Name', 'Full wash');
    type('Sale price', '1500');
    fireEvent.change(screen.getByRole('combobox', { name: 'Type' }), { target: { value: 'package' } });
    expect(box('Car').value).toBe('1500');
    expect(screen.getByTestId('package-supplies')).toBeTruthy();
    expect(screen.queryByRole('textbox', { name: 'Barcode' })).toBeNull();
    type('Bike', '800');
    const sent = await saveAndRead(invoke);
    expect(sent.input.data.packagePrices).toEqual([
      { vehicleType: 'car', pricePaisa: 150000 },
      { vehicleType: 'bike', pricePaisa: 80000 },
    ]);
  });

  it('sets a membership plan of a number of washes with its days', async () => {
    const { invoke } = open({ modules: ['wash_packages'] });
    type('Name', 'Ten washes');
    fireEvent.change(screen.getByRole('combobox', { name: 'Type' }), { target: { value: 'membership' } });
    fireEvent.change(screen.getByRole('combobox', { name: 'Plan' }), { target: { value: 'count' } });
    expect(box('Washes').value).toBe('5');
    type('Washes', '10');
    type('Valid for (days, optional)', '90');
    expect((await saveAndRead(invoke)).input.data.membership).toEqual({ kind: 'count', washes: 10, days: 90 });
  });

  it('neither checks nor sends the sections of a kind chosen and left, and keeps them for a return to it', async () => {
    const { invoke } = open({ modules: ['wash_packages'] });
    type('Name', 'Car polish');
    const kind = screen.getByRole('combobox', { name: 'Type' });
    fireEvent.change(kind, { target: { value: 'membership' } });
    fireEvent.change(screen.getByRole('combobox', { name: 'Plan' }), { target: { value: 'count' } });
    fireEvent.change(kind, { target: { value: 'package' } });
    type('Bike', '-5');
    fireEvent.change(kind, { target: { value: 'stock' } });
    const sent = (await saveAndRead(invoke)).input.data;
    expect([sent.kind, sent.membership, sent.packagePrices]).toEqual(['stock', null, []]);
    fireEvent.change(kind, { target: { value: 'membership' } });
    expect((screen.getByRole('combobox', { name: 'Plan' }) as HTMLSelectElement).value).toBe('count');
  });

  it('stores a commission percent in basis points and resets the value when the kind changes', async () => {
    const { invoke } = open({ modules: ['commission'] });
    type('Name', 'Filter');
    const kind = screen.getByRole('combobox', { name: 'Commission' });
    fireEvent.change(kind, { target: { value: 'percent' } });
    type('Commission value (%)', '12.5');
    fireEvent.change(kind, { target: { value: 'fixed' } });
    fireEvent.change(kind, { target: { value: 'percent' } });
    expect(box('Commission value (%)').value).toBe('0');
    type('Commission value (%)', '12.5');
    const sent = await saveAndRead(invoke);
    expect([sent.input.data.commissionKind, sent.input.data.commissionValue]).toEqual(['percent', 1250]);
  });

  it('keeps a tyre record with empty numbers once a tyre box was typed in and cleared', async () => {
    const { invoke } = open({ modules: ['tyre_specs'] });
    type('Name', 'Tyre');
    expect(screen.queryByRole('textbox', { name: 'Load index' })).toBeNull();
    type('Width', '185');
    expect(screen.getByRole('textbox', { name: 'Load index' })).toBeTruthy();
    type('Width', '');
    expect((await saveAndRead(invoke)).input.data.tyre).toEqual({
      width: null,
      profile: null,
      rim: null,
      loadIndex: '',
      speedRating: '',
      pattern: '',
      tyreType: '',
      dotWeek: null,
      dotYear: null,
    });
  });

  it('adds part numbers as part first and alternates after, and vehicle fitments', async () => {
    const { invoke } = open({ modules: ['part_numbers'] });
    type('Name', 'Brake pads');
    fireEvent.click(screen.getByRole('button', { name: 'Add number' }));
    fireEvent.click(screen.getByRole('button', { name: 'Add number' }));
    type('Part no.', 'BP-1');
    type('Alternate', 'X-9');
    fireEvent.click(screen.getByRole('button', { name: 'Add vehicle' }));
    type('Make', 'Toyota');
    type('From year', '2014');
    const data = (await saveAndRead(invoke)).input.data;
    expect(data.partNumbers).toEqual([
      { kind: 'part', number: 'BP-1' },
      { kind: 'alternate', number: 'X-9' },
    ]);
    expect(data.fitments).toEqual([{ make: 'Toyota', model: '', yearFrom: 2014, yearTo: null }]);
  });

  it('chooses the picture through its button, refuses one over 512 KB before reading it, and sends a removed picture as removed', async () => {
    const { invoke } = open({ start: detail({}, 'data:image/png;base64,AAAA') });
    const fileBox = document.getElementById('product-image') as HTMLInputElement;
    const choose = screen.getByRole('button', { name: 'Choose picture…' });
    expect(fileBox.tabIndex).toBe(-1);
    const opened = vi.spyOn(fileBox, 'click').mockImplementation(() => undefined);
    fireEvent.click(choose);
    expect(opened).toHaveBeenCalledOnce();
    const file = new File([new Uint8Array(600 * 1024)], 'big.png', { type: 'image/png' });
    fireEvent.change(fileBox, { target: { files: [file] } });
    expect(await screen.findByText('The image is larger than 512 KB.')).toBeTruthy();
    expect(document.getElementById(choose.getAttribute('aria-describedby') ?? '')?.textContent).toBe('The image is larger than 512 KB.');
    expect(screen.getByTestId('product-image-preview')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Remove' }));
    expect(screen.queryByTestId('product-image-preview')).toBeNull();
    expect((await saveAndRead(invoke)).input.image).toEqual({ kind: 'remove' });
  });

  it('shows a refused save above the buttons and keeps the input', async () => {
    const { onSaved } = open({
      handlers: {
        save_product: () => {
          throw refusal('validation', 'errors.codeTaken');
        },
      },
    });
    type('Name', 'Brake fluid');
    type('Item code', 'A100');
    fireEvent.click(saveButton());
    expect(await screen.findByText('Another product already has this code.')).toBeTruthy();
    expect(box('Item code').value).toBe('A100');
    expect(box('Item code').getAttribute('aria-invalid')).toBe('true');
    expect(onSaved).not.toHaveBeenCalled();
    type('Item code', 'A101');
    expect(screen.queryByText('Another product already has this code.')).toBeNull();
    expect(box('Item code').getAttribute('aria-invalid')).toBeNull();
  });

  it('closes on Cancel', async () => {
    const { onClose } = open();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' })));
    expect(onClose).toHaveBeenCalled();
  });
});
