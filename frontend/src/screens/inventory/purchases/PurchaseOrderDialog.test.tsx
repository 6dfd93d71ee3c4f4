// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../../../i18n/i18n';
import { StatusContext } from '../../../app/StatusContext';
import type { PoView } from '../../../bridge/bindings.gen';
import { callsOf, installBridge, renderWithCache, statusRecord, user } from '../../../testing/fakeBridge';
import { PurchaseOrderDialog } from './PurchaseOrderDialog';
import { poItem, poView } from './purchaseTestKit';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

function mount(view: PoView, modules: string[] = []) {
  const invoke = installBridge({
    get_purchase_order: () => view,
    receive_purchase_order: () => ({ ...view, status: 'received' }),
    pay_supplier: () => ({ supplierId: 2, name: 'Karachi Lubes', entries: [], balancePaisa: 0, payments: [] }),
  });
  renderWithCache(
    <StatusContext.Provider value={statusRecord({ session: user(1, 'Imran Khan', 'admin'), modules: modules as never })}>
      <PurchaseOrderDialog id={view.id} onClose={() => undefined} onEdit={() => undefined} />
    </StatusContext.Provider>,
  );
  return invoke;
}

const button = (name: string) => screen.queryByRole('button', { name });

describe('PurchaseOrderDialog', () => {
  it('receives a partly received order with what is left pre-filled, paying with it', async () => {
    const items = [
      poItem({ id: 1, qtyOrderedMilli: 10_000, qtyReceivedMilli: 4000 }),
      poItem({ id: 2, name: 'Brake pads', qtyOrderedMilli: 2000, qtyReceivedMilli: 2000 }),
    ];
    const invoke = mount(poView({ status: 'partial', items, payablePaisa: 40_000 }));
    expect(await screen.findByText('PO-0007 · Partly received')).toBeTruthy();
    expect(button('Edit')).toBeNull();
    expect(button('Cancel order')).toBeNull();
    expect(button('Delete')).toBeTruthy();
    const left = screen.getByLabelText('Quantity arrived of Engine oil 4L') as HTMLInputElement;
    expect(left.value).toBe('6');
    expect(screen.queryByLabelText('Quantity arrived of Brake pads')).toBeNull();
    fireEvent.change(left, { target: { value: '5' } });
    fireEvent.change(document.getElementById('po-pay-now')!, { target: { value: '200' } });
    fireEvent.click(screen.getByTestId('receive'));
    await waitFor(() => expect(callsOf(invoke, 'receive_purchase_order')).toHaveLength(1));
    expect(callsOf(invoke, 'receive_purchase_order')[0]).toMatchObject({
      id: 7,
      input: {
        lines: [expect.objectContaining({ poItemId: 1, qtyMilli: 5000 }), expect.objectContaining({ poItemId: 2, qtyMilli: 0 })],
        close: false,
        pay: { amountPaisa: 20_000, paymentTypeId: null, reference: '' },
      },
    });
  });

  it('pays what is due on a received purchase', async () => {
    const items = [poItem({ qtyReceivedMilli: 10_000 })];
    const invoke = mount(poView({ status: 'received', items, payablePaisa: 100_000, paidPaisa: 30_000 }));
    await screen.findByText('PO-0007 · Received');
    expect(screen.getByTestId('po-due').textContent).toContain('700');
    expect(screen.queryByTestId('receive')).toBeNull();
    expect(button('Pay')).toHaveProperty('disabled', true);
    fireEvent.change(document.getElementById('po-pay-now')!, { target: { value: '700' } });
    fireEvent.click(button('Pay')!);
    await waitFor(() => expect(callsOf(invoke, 'pay_supplier')).toHaveLength(1));
    expect(callsOf(invoke, 'pay_supplier')[0].input).toEqual({
      supplierId: 2,
      poId: 7,
      pay: { amountPaisa: 70_000, paymentTypeId: null, reference: '' },
      note: '',
    });
  });

  it('starts the arrived batch and expiry from the order line and receives the goods with them', async () => {
    const items = [poItem({ hasBatches: true, batchNo: 'B-2611', expiryDate: '2027-06-30' })];
    const invoke = mount(poView({ items }), ['batches_expiry']);
    await screen.findByText('PO-0007 · Ordered');
    expect(screen.getByLabelText('Batch no.')).toHaveProperty('value', 'B-2611');
    expect(screen.getByLabelText('Expiry')).toHaveProperty('value', '30-06-2027');
    fireEvent.click(screen.getByTestId('receive'));
    await waitFor(() => expect(callsOf(invoke, 'receive_purchase_order')).toHaveLength(1));
    expect(callsOf(invoke, 'receive_purchase_order')[0].input).toMatchObject({
      lines: [{ poItemId: 1, qtyMilli: 10_000, batchNo: 'B-2611', expiryDate: '2027-06-30' }],
    });
  });

  // legend: status, first action
  it.each([
    ['ordered', 'Edit'],
    ['received', 'Labels'],
  ] as const)('opens a %s order with the focus on its first action, %s', async (status, first) => {
    const items = [poItem({ qtyReceivedMilli: status === 'received' ? 10_000 : 0 })];
    mount(poView({ status, items }));
    await waitFor(() => expect(document.activeElement?.textContent).toBe(first));
  });
});
