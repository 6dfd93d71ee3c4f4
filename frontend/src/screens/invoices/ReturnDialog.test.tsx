// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { InvoiceView } from '../../bridge/bindings.gen';
import { callsOf, installBridge, refusal, renderWithCache, type Handler } from '../../testing/fakeBridge';
import { invoiceView, returnView, storedItem } from '../../testing/invoiceView';
import { posContext } from '../counter/counterTestKit';
import { ReturnDialog } from './ReturnDialog';

// 1.5 L of oil left, a service, and a membership line the dialog never lists.
const items = [
  storedItem({ id: 1, qtyMilli: 2000, returnedMilli: 500, saleUnitCode: 'L', saleQtyMilli: 2000 }),
  storedItem({
    id: 2,
    kind: 'service',
    description: 'Oil change labour',
    unitCode: null,
    saleUnitCode: null,
    isFractional: false,
    qtyMilli: 1000,
    saleQtyMilli: 1000,
  }),
  storedItem({ id: 3, kind: 'membership', description: 'Wash club', qtyMilli: 1000 }),
];
const types = [
  ...posContext().paymentTypes,
  { id: 2, code: 'card', name: 'Card', isCash: false, isSystem: false, isActive: true },
  { id: 3, code: 'store_credit', name: 'Store credit', isCash: false, isSystem: true, isActive: true },
];

function mount(view: InvoiceView, create: Handler<'create_return'> = () => returnView()) {
  const invoke = installBridge({ pos_context: () => ({ ...posContext(), paymentTypes: types }), create_return: create });
  const onReturned = vi.fn();
  renderWithCache(<ReturnDialog view={view} onClose={() => undefined} onReturned={onReturned} />);
  return { invoke, onReturned, dialog: screen.getByRole('dialog') };
}

const qty = (dialog: HTMLElement, item: string, text: string) =>
  fireEvent.change(within(dialog).getByLabelText(`Quantity returned of ${item}`), { target: { value: text } });

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.__TDM_IPC__;
});

describe('return dialog', () => {
  it('sends the chosen lines by Enter in the reason, whose next stop is their button', async () => {
    const { dialog, invoke, onReturned } = mount(invoiceView({ items }));
    const reason = within(dialog).getByLabelText('Reason');
    fireEvent.change(reason, { target: { value: 'Wrong grade' } });
    fireEvent.keyDown(reason, { key: 'Enter' });
    expect(callsOf(invoke, 'create_return')).toEqual([]);
    qty(dialog, 'Engine oil 5W-30', '1');
    const buttons = within(dialog)
      .getAllByRole('button')
      .filter((b) => b.compareDocumentPosition(reason) & Node.DOCUMENT_POSITION_PRECEDING);
    expect(buttons[0].textContent).toBe('Return 1 item');
    fireEvent.keyDown(reason, { key: 'Enter' });
    await waitFor(() => expect(onReturned).toHaveBeenCalled());
    expect(callsOf(invoke, 'create_return')[0].input).toMatchObject({ lines: [{ invoiceItemId: 1, qtyMilli: 1000 }], reason: 'Wrong grade' });
  });

  it('lists what can come back and blocks the selected-items button while a quantity is over what is left', async () => {
    const { dialog } = mount(invoiceView({ items }));
    const rows = within(within(dialog).getByTestId('return-items')).getAllByRole('row');
    expect(rows).toHaveLength(3);
    expect(rows[1].textContent).toContain('1.5 L');
    expect(within(rows[2]).queryByRole('checkbox')).toBeNull();
    expect(document.activeElement).toBe(within(dialog).getByLabelText('Quantity returned of Engine oil 5W-30'));

    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: 'Wrong grade' } });
    qty(dialog, 'Engine oil 5W-30', '2');
    expect(within(dialog).getByRole('alert').textContent).toBe('Check the quantities: you cannot return more than is left.');
    expect(within(dialog).getByRole('button', { name: 'Return 1 item' })).toHaveProperty('disabled', true);
    expect(within(dialog).getByRole('button', { name: 'Return everything' })).toHaveProperty('disabled', false);

    qty(dialog, 'Engine oil 5W-30', '1.5');
    qty(dialog, 'Oil change labour', '1');
    expect(within(dialog).queryByRole('alert')).toBeNull();
    expect(within(dialog).getByRole('button', { name: 'Return 2 items' })).toHaveProperty('disabled', false);
  });

  it('refunds a walk-in sale in cash only, paid out by the chosen type, with restock as ticked', async () => {
    const { dialog, invoke, onReturned } = mount(invoiceView({ items }));
    const method = within(dialog).getByLabelText('Refund');
    expect(
      within(method)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['Cash back']);
    expect(within(dialog).getByText('Walk-in sales are refunded in cash.')).toBeTruthy();
    const paidBy = await within(dialog).findByRole('option', { name: 'Card' });
    expect(
      within(within(dialog).getByLabelText('Paid out by'))
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['Cash', 'Card']);
    fireEvent.change(within(dialog).getByLabelText('Paid out by'), { target: { value: (paidBy as HTMLOptionElement).value } });
    qty(dialog, 'Engine oil 5W-30', '1');
    fireEvent.click(within(dialog).getByLabelText('Put Engine oil 5W-30 back in stock'));
    qty(dialog, 'Oil change labour', '1');
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: '  Faulty  ' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Return 2 items' }));
    await waitFor(() => expect(onReturned).toHaveBeenCalled());
    expect(callsOf(invoke, 'create_return')[0].input).toEqual({
      invoiceId: 7,
      lines: [
        { invoiceItemId: 1, qtyMilli: 1000, restock: false },
        { invoiceItemId: 2, qtyMilli: 1000, restock: false },
      ],
      refundMethod: 'cash',
      paymentTypeId: 2,
      reason: 'Faulty',
    });
  });

  it('starts a customer who owes on "Off the account", sends everything as no lines, and keeps a refusal in the dialog', async () => {
    const { dialog, invoke, onReturned } = mount(invoiceView({ items }, { customerId: 9, creditPaisa: 500000 }), () => {
      throw refusal('return_policy', 'errors.returnPolicy');
    });
    const method = within(dialog).getByLabelText('Refund') as HTMLSelectElement;
    expect(method.value).toBe('account');
    expect(
      within(method)
        .getAllByRole('option')
        .map((o) => o.textContent),
    ).toEqual(['Cash back', 'Off the account', 'Store credit']);
    expect(within(dialog).queryByLabelText('Paid out by')).toBeNull();
    fireEvent.change(within(dialog).getByLabelText('Reason'), { target: { value: 'Changed mind' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Return everything' }));
    expect(await within(dialog).findByText('This bill is older than the returns policy allows. The owner can still take it back.')).toBeTruthy();
    expect(callsOf(invoke, 'create_return')[0].input).toMatchObject({ lines: [], refundMethod: 'account', paymentTypeId: null });
    expect(onReturned).not.toHaveBeenCalled();
    expect((within(dialog).getByLabelText('Reason') as HTMLInputElement).value).toBe('Changed mind');
  });

  it.each(['Return everything', 'Return 1 item'])(
    'needs a reason of three characters: "%s" pressed without one goes to the reason box, marked, and sends nothing',
    async (button) => {
      const { dialog, invoke } = mount(invoiceView({ items }));
      qty(dialog, 'Engine oil 5W-30', '1');
      const reason = within(dialog).getByLabelText('Reason');
      fireEvent.change(reason, { target: { value: ' ab ' } });
      fireEvent.click(within(dialog).getByRole('button', { name: button }));
      expect(document.activeElement).toBe(reason);
      expect(reason.getAttribute('aria-invalid')).toBe('true');
      expect(document.getElementById(reason.getAttribute('aria-describedby')!)?.textContent).toBe('Please type a reason (at least 3 characters).');
      fireEvent.change(reason, { target: { value: 'Faulty' } });
      expect(reason.getAttribute('aria-invalid')).toBeNull();
      expect(callsOf(invoke, 'create_return')).toEqual([]);
      fireEvent.click(within(dialog).getByRole('button', { name: button }));
      await waitFor(() => expect(callsOf(invoke, 'create_return')).toHaveLength(1));
    },
  );
});
