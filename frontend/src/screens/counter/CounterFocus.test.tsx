// @vitest-environment jsdom
// Where the counter leaves the focus: a scan must land in the item box whenever the cashier has
// not moved the focus somewhere else on purpose.
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { PosLayout } from '../../bridge/bindings.gen';
import { callsOf } from '../../testing/fakeBridge';
import { watchQueuedSteps } from '../../testing/queuedSteps';
import { CustomerPicker } from './CustomerPicker';
import { filter, lineCount, mountCounter, oil, scan, type Counter } from './counterTestKit';

let counter: Counter;
const itemBox = () => screen.getByTestId('item-search');
const cashBox = () => screen.getByLabelText(/Cash received/) as HTMLInputElement;

function mount(layout: PosLayout) {
  counter = mountCounter({
    status: { layout, modules: [] },
    picker: CustomerPicker,
    handlers: { search_customers: () => ({ rows: [], total: 0 }), find_vehicle: () => null },
  });
}

/** A sale paid from the cash box, as a cashier saves it: F4, the amount, Ctrl+Enter. */
async function sellFromCashBox() {
  await scan('A100');
  await waitFor(() => expect(lineCount()).toBe(1));
  fireEvent.keyDown(window, { key: 'F4' });
  expect(document.activeElement).toBe(cashBox());
  fireEvent.keyDown(cashBox(), { key: 'Enter', ctrlKey: true });
  await waitFor(() => expect(callsOf(counter.invoke, 'save_invoice')).toHaveLength(1));
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.__TDM_IPC__;
});

describe('counter: the focus', () => {
  it.each(['retail', 'service'] as const)('is in the item box as the %s counter opens', async (layout) => {
    mount(layout);
    await waitFor(() => expect(document.activeElement).toBe(itemBox()));
  });

  it.each([
    ['Escape', () => fireEvent.keyDown(document.activeElement as Element, { key: 'Escape' })],
    ['the close button', () => fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Close' }))],
    ['Walk-in', () => fireEvent.click(within(screen.getByRole('dialog')).getByRole('button', { name: 'Walk-in' }))],
  ])('goes back to the item box when the picker that opens after a sale is closed by %s', async (_, close) => {
    mount('service');
    await sellFromCashBox();
    const dialog = await screen.findByRole('dialog');
    await waitFor(() => expect(dialog.contains(document.activeElement)).toBe(true));
    const steps = watchQueuedSteps();
    close();
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(itemBox()));
    // And stays there: nothing queued moves it on afterwards.
    await steps.allRun();
    expect(document.activeElement).toBe(itemBox());
  });

  it('stays in the customer picker opened straight after Clear, before the clear has moved it', async () => {
    mount('retail');
    await scan('A100');
    await waitFor(() => expect(lineCount()).toBe(1));
    // A busy machine: F2 and the first letters come before the clear's own step has run.
    const steps = watchQueuedSteps();
    fireEvent.click(screen.getByRole('button', { name: 'Clear (Esc)' }));
    fireEvent.keyDown(window, { key: 'F2' });
    const search = within(screen.getByRole('dialog')).getByRole('searchbox') as HTMLInputElement;
    search.focus();
    fireEvent.change(search, { target: { value: 'Sa' } });
    search.setSelectionRange(2, 2);
    await steps.allRun();
    expect(document.activeElement).toBe(search);
    // Taken and given back by the dialog, the box would hold its text selected: the next letter
    // typed would replace it.
    expect([search.selectionStart, search.selectionEnd]).toEqual([2, 2]);
  });

  it('goes to the item box when a held bill is taken back from the "Held bills" button', async () => {
    const held = { id: 5, label: 'Sara', payloadJson: '', createdAt: '2026-10-09T08:05:00Z', createdByName: null };
    counter = mountCounter({
      handlers: {
        list_held: () => [held],
        take_held: () => ({ ...held, payloadJson: JSON.stringify({ draft: { lines: [] }, split: null, tendered: null }) }),
      },
    });
    const button = await screen.findByRole('button', { name: 'Held bills' });
    button.focus();
    fireEvent.click(button);
    fireEvent.click(await screen.findByRole('button', { name: /Sara/ }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    await waitFor(() => expect(document.activeElement).toBe(itemBox()));
  });
});

describe('counter: removing a line by keyboard', () => {
  it('leaves the focus on the row above, then in the item box once the bill is empty', async () => {
    counter = mountCounter();
    await scan(oil.code);
    await scan(filter.code);
    await waitFor(() => expect(lineCount()).toBe(2));
    const pressRemove = async (name: string) => {
      const button = await screen.findByRole('button', { name: `Remove ${name}` });
      button.focus();
      fireEvent.click(button);
    };
    await pressRemove('Oil filter');
    await waitFor(() => expect(lineCount()).toBe(1));
    expect(document.activeElement).toBe(screen.getByRole('button', { name: 'Remove Engine oil 4L' }));
    await pressRemove('Engine oil 4L');
    await waitFor(() => expect(lineCount()).toBe(0));
    expect(document.activeElement).toBe(itemBox());
  });
});

describe('counter: line boxes', () => {
  it('are named with their item', async () => {
    counter = mountCounter({ settings: { itemizedDiscounts: true } });
    await scan(oil.code);
    await scan(filter.code);
    await waitFor(() => expect(lineCount()).toBe(2));
    for (const name of ['Engine oil 4L', 'Oil filter']) {
      // The item's name comes with the preview.
      expect(await screen.findByLabelText(`Qty, ${name}`)).toBeTruthy();
      expect(screen.getByLabelText(`Discount, ${name}`)).toBeTruthy();
    }
    fireEvent.click(screen.getByRole('button', { name: 'Remove Engine oil 4L' }));
    await waitFor(() => expect(lineCount()).toBe(1));
    expect(await screen.findByRole('button', { name: 'Remove Oil filter' })).toBeTruthy();
  });
});
