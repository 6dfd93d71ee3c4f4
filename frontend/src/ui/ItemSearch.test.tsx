// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../i18n/i18n';
import type { Fits, ProductRow } from '../bridge/bindings.gen';
import { callsOf, installBridge, refusal, renderWithCache, type Handlers } from '../testing/fakeBridge';
import { productRow } from '../testing/productRow';
import { ItemSearch } from './ItemSearch';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const near = productRow({ variantId: 1, code: 'AB123', name: 'Brake pad' });
const exact = productRow({ variantId: 2, code: 'ab12', name: 'Air filter' });
const third = productRow({ variantId: 3, code: 'AB129', name: 'Oil filter' });
const page = (rows: ProductRow[]) => ({ rows, total: rows.length });

function mount(handlers: Handlers, fits: Fits | null = null) {
  const invoke = installBridge({ search_products: () => page([near, exact, third]), ...handlers });
  const onAdd = vi.fn<(row: ProductRow, qty: number) => void>();
  renderWithCache(<ItemSearch onAdd={onAdd} placeholder="Scan or type" fits={fits} />);
  const box = screen.getByLabelText('Scan or type') as HTMLInputElement;
  const type = (text: string) => fireEvent.change(box, { target: { value: text } });
  const press = (key: string) => fireEvent.keyDown(box, { key });
  const added = () => onAdd.mock.calls.map(([row, qty]) => [row.variantId, qty]);
  const searches = () => callsOf(invoke, 'search_products').map((a) => a.filter as { q: string; limit: number; fits: Fits | null });
  return { invoke, onAdd, box, type, press, added, searches };
}

describe('ItemSearch with suggestions on screen', () => {
  it.each([
    ['3*ab12', 3000],
    ['2.5 x ab12', 2500],
    ['ab12', 1000],
  ])('%j adds the exact match with its quantity, without searching again', async (text, qty) => {
    const s = mount({});
    s.type(text);
    await screen.findAllByRole('option');
    s.press('Enter');
    expect(s.added()).toEqual([[2, qty]]);
    expect(s.box.value).toBe('');
    expect(s.searches().map((f) => f.limit)).toEqual([8]);
    expect(s.searches()[0].q).toBe('ab12');
  });

  it('adds the highlighted suggestion, even over an exact match', async () => {
    const s = mount({});
    s.type('ab12');
    await screen.findAllByRole('option');
    s.press('ArrowDown');
    s.press('ArrowDown');
    s.press('ArrowDown');
    expect(screen.getAllByRole('option')[2].getAttribute('aria-selected')).toBe('true');
    s.press('ArrowUp');
    s.press('ArrowDown');
    s.press('Enter');
    expect(s.added()).toEqual([[3, 1000]]);
  });

  it('adds a pressed suggestion with the typed quantity and keeps the focus in the box', async () => {
    const s = mount({});
    s.box.focus();
    s.type('2*ab12');
    const options = await screen.findAllByRole('option');
    expect(fireEvent.mouseDown(options[0])).toBe(false);
    expect(s.added()).toEqual([[1, 2000]]);
    expect(s.box.value).toBe('');
  });

  it('passes the vehicle filter into every search', async () => {
    const fits = { make: 'Toyota', model: 'Corolla', year: 2018 };
    const s = mount({}, fits);
    s.type('ab12');
    await screen.findAllByRole('option');
    s.type('pad');
    s.press('Enter');
    await waitFor(() => expect(s.searches().length).toBe(2));
    expect(s.searches().every((f) => f.fits?.make === 'Toyota')).toBe(true);
  });
});

describe('ItemSearch lookups', () => {
  it('searches afresh with limit 5 when Enter beats the suggestions', async () => {
    const s = mount({});
    s.type('ab12');
    s.press('Enter');
    await waitFor(() => expect(s.added()).toEqual([[2, 1000]]));
    expect(s.searches()).toEqual([expect.objectContaining({ q: 'ab12', limit: 5 })]);
  });

  it('treats a zero quantity as part of the code', async () => {
    const s = mount({ search_products: () => page([near]) });
    s.type('0*ab12');
    s.press('Enter');
    await waitFor(() => expect(s.added()).toEqual([[1, 1000]]));
    expect(s.searches()[0].q).toBe('0*ab12');
  });

  it('says when nothing is found, until the next typing', async () => {
    const s = mount({ search_products: () => page([]) });
    s.type('zzz');
    s.press('Enter');
    expect((await screen.findByRole('alert')).textContent).toBe('Nothing found for “zzz”.');
    s.type('z');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('never asks the scale about fewer than eight digits', async () => {
    const s = mount({ resolve_scale: () => null, search_products: () => page([near]) });
    s.type('1234567');
    s.press('Enter');
    await waitFor(() => expect(s.added().length).toBe(1));
    expect(callsOf(s.invoke, 'resolve_scale')).toEqual([]);
  });

  it('takes the weight of a scale label, in the base unit, whatever quantity was typed', async () => {
    const item = productRow({ variantId: 9, saleUnitId: 4, salePricePaisa: 9000 });
    const s = mount({ resolve_scale: () => ({ row: item, qtyMilli: 1250 }) });
    s.type('2*2012345012509');
    s.press('Enter');
    await waitFor(() => expect(s.onAdd).toHaveBeenCalledTimes(1));
    expect(s.onAdd).toHaveBeenCalledWith({ ...item, saleUnitId: null, salePricePaisa: null }, 1250);
    expect(callsOf(s.invoke, 'resolve_scale')).toEqual([{ code: '2012345012509' }]);
  });

  it('looks a scanned barcode up as a product when it is no scale label', async () => {
    const s = mount({ resolve_scale: () => null, search_products: () => page([near, productRow({ variantId: 5, barcode: '12345678' })]) });
    s.type('3*12345678');
    s.press('Enter');
    await waitFor(() => expect(s.added()).toEqual([[5, 3000]]));
  });

  it('does not search when the scale label names an unknown item', async () => {
    const s = mount({
      resolve_scale: () => {
        throw refusal('not_found', 'errors.notFound');
      },
    });
    s.type('2099999000500');
    s.press('Enter');
    await screen.findByRole('alert');
    expect(s.searches()).toEqual([]);
    expect(s.added()).toEqual([]);
  });

  it('adds fast scans in the order scanned, whichever answers first', async () => {
    const slow = productRow({ variantId: 21, barcode: '11111111' });
    const fast = productRow({ variantId: 22, barcode: '22222222' });
    let answerSlow = () => undefined as void;
    const slowAnswer = new Promise<void>((release) => (answerSlow = release));
    const s = mount({
      resolve_scale: async ({ code }) => {
        if (code === '11111111') {
          await slowAnswer;
          return { row: slow, qtyMilli: 1000 };
        }
        return { row: fast, qtyMilli: 1000 };
      },
    });
    const asked = () => callsOf(s.invoke, 'resolve_scale').map((a) => a.code);
    s.type('11111111');
    s.press('Enter');
    await waitFor(() => expect(asked()).toEqual(['11111111']));
    s.type('22222222');
    s.press('Enter');
    // The second scan is in before the first one's answer.
    answerSlow();
    await waitFor(() => expect(s.added().length).toBe(2));
    expect(s.added()).toEqual([
      [21, 1000],
      [22, 1000],
    ]);
  });
});

describe('ItemSearch and Escape', () => {
  it('clears the text and the message without reaching the screen; an empty box lets it through', async () => {
    const s = mount({ search_products: () => page([]) });
    const screenSaw = vi.fn();
    const onKey = (e: KeyboardEvent) => e.key === 'Escape' && screenSaw();
    window.addEventListener('keydown', onKey);
    try {
      s.type('zzz');
      s.press('Enter');
      await screen.findByRole('alert');
      s.type('abc');
      s.press('Escape');
      expect(s.box.value).toBe('');
      expect(screenSaw).not.toHaveBeenCalled();
      s.press('Escape');
      expect(screenSaw).toHaveBeenCalledTimes(1);
    } finally {
      window.removeEventListener('keydown', onKey);
    }
  });

  it('leaves Ctrl+Enter to the screen', () => {
    const s = mount({});
    s.type('ab12');
    fireEvent.keyDown(s.box, { key: 'Enter', ctrlKey: true });
    expect(s.box.value).toBe('ab12');
  });
});
