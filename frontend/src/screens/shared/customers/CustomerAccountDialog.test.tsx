// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../../i18n/i18n';
import { StatusContext } from '../../../app/StatusContext';
import type { Module, PaymentType, Role } from '../../../bridge/bindings.gen';
import { PrintContext, type PrintFunction } from '../../../print/PrintContext';
import { callsOf, installBridge, refusal, renderWithCache, statusRecord, user, type Handlers } from '../../../testing/fakeBridge';
import { invoiceSettingsRecord, shopView } from '../../../testing/printSettings';
import { tableText } from '../../../testing/tableText';
import { CustomerAccountDialog } from './CustomerAccountDialog';
import { accountRecord, loyaltyView, receiptRecord, statementEntry } from '../../customers/customerTestKit';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const paymentTypes: PaymentType[] = [
  { id: 1, code: 'cash', name: 'Cash', isCash: true, isSystem: true, isActive: true },
  { id: 2, code: 'card', name: 'Card', isCash: false, isSystem: false, isActive: true },
  { id: 3, code: 'store_credit', name: 'Store credit', isCash: false, isSystem: true, isActive: true },
  { id: 4, code: 'cheque', name: 'Cheque', isCash: false, isSystem: false, isActive: false },
];

interface Mount {
  role?: Role;
  modules?: Module[];
  handlers?: Handlers;
  print?: PrintFunction;
}

function mount({ role = 'admin', modules = [], handlers = {}, print = vi.fn(async () => undefined) }: Mount = {}) {
  const invoke = installBridge({
    customer_account: () =>
      accountRecord({
        balancePaisa: 150_000,
        entries: [statementEntry({ kind: 'invoice', amountPaisa: 150_000, balancePaisa: 150_000, totalPaisa: 200_000, reference: 'INV-00012' })],
      }),
    list_payment_types: () => paymentTypes,
    receive_payment: () => receiptRecord(),
    shop_profile: () => shopView(),
    invoice_settings: () => invoiceSettingsRecord(),
    loyalty_account: () => loyaltyView(),
    ...handlers,
  });
  const onClose = vi.fn();
  const view = renderWithCache(
    <StatusContext.Provider value={statusRecord({ session: user(1, 'Imran Khan', role), modules })}>
      <PrintContext.Provider value={print}>
        <CustomerAccountDialog customerId={3} onClose={onClose} />
      </PrintContext.Provider>
    </StatusContext.Provider>,
  );
  return { invoke, print, client: view.client };
}

const amountBox = () => document.getElementById('acct-amount') as HTMLInputElement;
const submit = () => screen.getByTestId('account-submit') as HTMLButtonElement;
const type = (id: string, text: string) => fireEvent.change(document.getElementById(id)!, { target: { value: text } });

describe('CustomerAccountDialog', () => {
  it('shows the balance, the ageing while money is owed, and the statement with bill total and change', async () => {
    mount({
      handlers: {
        customer_account: () =>
          accountRecord({
            balancePaisa: 150_000,
            creditLimitPaisa: 500_000,
            ageing: [50_000, 0, 0, 100_000],
            entries: [
              statementEntry({
                kind: 'invoice',
                id: 12,
                date: '2026-06-01',
                amountPaisa: 100_000,
                balancePaisa: 100_000,
                totalPaisa: 250_000,
                reference: 'INV-00012',
              }),
              statementEntry({
                kind: 'invoice',
                id: 13,
                date: '2026-10-01',
                amountPaisa: 0,
                balancePaisa: 100_000,
                totalPaisa: 80_000,
                reference: 'INV-00013',
              }),
              statementEntry({ kind: 'adjustment', id: 2, date: '2026-10-08', amountPaisa: 50_000, balancePaisa: 150_000, note: 'old slip' }),
            ],
          }),
      },
    });
    expect((await screen.findByTestId('account-balance')).textContent).toBe('Owes Rs. 1,500 · credit limit Rs. 5,000');
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('Sana Malik: account');
    const boxes = [...screen.getByTestId('account-ageing').children];
    expect(boxes.map((b) => b.textContent)).toEqual(['0–30 daysRs. 500', '31–60 daysRs. 0', '61–90 daysRs. 0', '90+ daysRs. 1,000']);
    expect(boxes[3].className).toContain('border-destructive');
    expect(tableText(screen.getByTestId('statement')).map((row) => row.slice(0, 5))).toEqual([
      ['Date', 'Entry', 'Bill total', 'Change', 'Balance'],
      ['01-06-2026', 'BillINV-00012', 'Rs. 2,500', 'Rs. 1,000', 'Rs. 1,000'],
      ['01-10-2026', 'BillINV-00013', 'Rs. 800', '—', 'Rs. 1,000'],
      ['08-10-2026', 'Adjustmentold slip', '', 'Rs. 500', 'Rs. 1,500'],
    ]);
  });

  // legend: balance, the balance line
  it.each<[number, string]>([
    [0, 'Nothing owed'],
    [-20_000, 'Advance Rs. 200'],
  ])('hides the ageing for a balance of %d paisa: %s', async (balancePaisa, line) => {
    mount({ handlers: { customer_account: () => accountRecord({ balancePaisa, ageing: [0, 0, 0, 0] }) } });
    expect((await screen.findByTestId('account-balance')).textContent).toBe(line);
    expect(screen.queryByTestId('account-ageing')).toBeNull();
    expect(screen.getByText('Nothing yet.')).toBeTruthy();
  });

  it('gives a cashier only the payment received: no tabs, no deletions, no loyalty adjustment', async () => {
    mount({
      role: 'cashier',
      modules: ['loyalty'],
      handlers: {
        customer_account: () => accountRecord({ entries: [statementEntry({ kind: 'receipt' }), statementEntry({ kind: 'opening', id: 2 })] }),
      },
    });
    await screen.findByTestId('statement');
    await screen.findByTestId('loyalty-box');
    expect(screen.queryByRole('tablist')).toBeNull();
    expect(submit().textContent).toBe('Receive and print receipt');
    expect(screen.queryAllByRole('button', { name: 'Delete this entry' })).toEqual([]);
    expect(screen.getAllByRole('button', { name: 'Print' })).toHaveLength(1);
    expect(screen.queryByPlaceholderText('± points')).toBeNull();
  });

  it('receives a payment, prints its receipt, then clears the amount and texts but keeps the payment type', async () => {
    const { invoke, print, client } = mount();
    await screen.findByTestId('statement');
    await waitFor(() => expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['Cash', 'Card']));
    expect(document.activeElement).toBe(amountBox());
    expect(submit().disabled).toBe(true);
    type('acct-amount', '1500');
    fireEvent.change(screen.getByLabelText('Payment type'), { target: { value: '2' } });
    type('acct-reference', '4417');
    type('acct-note', 'paid at shop');
    const customersKey = ['customers', { q: '' }];
    client.setQueryData(customersKey, 'cached');
    fireEvent.click(submit());
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    expect(callsOf(invoke, 'receive_payment')).toEqual([
      { input: { customerId: 3, amountPaisa: 150_000, paymentTypeId: 2, reference: '4417', note: 'paid at shop' } },
    ]);
    expect(client.getQueryState(customersKey)?.isInvalidated).toBe(true);
    // The account is loaded again to show the payment.
    expect(callsOf(invoke, 'customer_account').length).toBeGreaterThanOrEqual(2);
    await waitFor(() => expect(amountBox().value).toBe(''));
    expect((document.getElementById('acct-reference') as HTMLInputElement).value).toBe('');
    expect((document.getElementById('acct-note') as HTMLInputElement).value).toBe('');
    expect((screen.getByLabelText('Payment type') as HTMLSelectElement).value).toBe('2');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('says a payment is saved when only its receipt fails to print, and never invites taking it again', async () => {
    const print = vi.fn().mockRejectedValueOnce(refusal('internal', 'errors.internal')).mockResolvedValue(undefined);
    const { invoke } = mount({ print });
    await screen.findByTestId('statement');
    type('acct-amount', '1500');
    fireEvent.click(submit());
    const notice = await screen.findByTestId('print-failed');
    expect(notice.textContent).toContain('The payment is saved. Only the receipt did not print');
    expect(notice.className).not.toContain('destructive');
    expect(amountBox().value).toBe('');
    expect(submit().disabled).toBe(true);
    // The same receipt prints again without a second payment.
    fireEvent.click(within(notice).getByRole('button', { name: 'Print the receipt again' }));
    await waitFor(() => expect(screen.queryByTestId('print-failed')).toBeNull());
    expect(print).toHaveBeenCalledTimes(2);
    expect(callsOf(invoke, 'receive_payment')).toHaveLength(1);
  });

  it('shows a refused payment in the form and keeps what was typed', async () => {
    const { print } = mount({ handlers: { receive_payment: () => Promise.reject(refusal('validation', 'errors.dayClosed')) } });
    await screen.findByTestId('statement');
    type('acct-amount', '1500');
    fireEvent.click(submit());
    expect((await screen.findByRole('alert')).textContent).toBe('This day is closed. The owner can reopen it to make changes.');
    expect(amountBox().value).toBe('1500');
    expect(print).not.toHaveBeenCalled();
  });

  it('books an opening advance as a negative amount and shows the answered account', async () => {
    const answered = accountRecord({
      balancePaisa: -50_000,
      entries: [statementEntry({ kind: 'opening', id: 5, amountPaisa: -50_000, balancePaisa: -50_000 })],
    });
    let booked = false;
    const { invoke } = mount({
      handlers: {
        customer_account: () =>
          booked
            ? answered
            : accountRecord({
                balancePaisa: 150_000,
                entries: [
                  statementEntry({ kind: 'invoice', amountPaisa: 150_000, balancePaisa: 150_000, totalPaisa: 200_000, reference: 'INV-00012' }),
                ],
              }),
        add_opening_balance: () => {
          booked = true;
          return answered;
        },
      },
    });
    await screen.findByTestId('statement');
    fireEvent.click(screen.getByRole('tab', { name: 'Opening balance' }));
    fireEvent.change(screen.getByLabelText('Direction'), { target: { value: 'less' } });
    type('acct-amount', '500.00');
    expect(submit().disabled).toBe(true);
    type('acct-asof', '01-10-2026');
    fireEvent.click(submit());
    await waitFor(() => expect(screen.getByTestId('account-balance').textContent).toBe('Advance Rs. 500'));
    expect(callsOf(invoke, 'add_opening_balance')).toEqual([{ input: { customerId: 3, amountPaisa: -50_000, asOfDate: '2026-10-01', note: '' } }]);
    expect(tableText(screen.getByTestId('statement'))[1].slice(1, 4)).toEqual(['Opening', '', 'Rs. -500']);
  });

  it('deletes an entry with a reason and shows the answered account', async () => {
    let deleted = false;
    const { invoke } = mount({
      handlers: {
        customer_account: () =>
          deleted
            ? accountRecord()
            : accountRecord({ balancePaisa: -50_000, entries: [statementEntry({ kind: 'receipt', id: 41, balancePaisa: -50_000 })] }),
        delete_account_entry: () => {
          deleted = true;
          return accountRecord();
        },
      },
    });
    await screen.findByTestId('statement');
    fireEvent.click(screen.getByRole('button', { name: 'Delete this entry' }));
    fireEvent.change(screen.getByLabelText('Reason'), { target: { value: 'typed twice' } });
    fireEvent.click(screen.getByRole('button', { name: 'Delete' }));
    await screen.findByText('Nothing yet.');
    expect(callsOf(invoke, 'delete_account_entry')).toEqual([{ kind: 'receipt', id: 41, reason: 'typed twice' }]);
    expect(screen.getByTestId('account-balance').textContent).toBe('Nothing owed');
  });
});

describe('LoyaltyBox', () => {
  it('adjusts points only with a whole non-zero number and a reason, and saves a changed card number', async () => {
    const { invoke } = mount({
      modules: ['loyalty'],
      handlers: {
        loyalty_account: () =>
          loyaltyView({
            history: [
              { at: '2026-10-09T08:15:00.000Z', kind: 'earn', points: 20, invoiceNo: 'INV-00012', expiresOn: '2027-10-09', note: '' },
              { at: '2026-10-08T08:15:00.000Z', kind: 'adjust', points: -5, invoiceNo: null, expiresOn: null, note: 'typo' },
            ],
          }),
        adjust_loyalty: () => loyaltyView({ points: 115 }),
        set_loyalty_card: () => loyaltyView({ cardNo: '' }),
      },
    });
    const box = await screen.findByTestId('loyalty-box');
    expect(box.textContent).toContain('120 points worth Rs. 120');
    expect(tableText(within(box).getByTestId('loyalty-history')).map((row) => row.slice(1))).toEqual([
      ['Earned', 'INV-00012', 'expires 09-10-2027', '+20'],
      ['Adjusted', '', 'typo', '-5'],
    ]);
    const button = within(box).getByRole('button', { name: 'Add / remove' }) as HTMLButtonElement;
    fireEvent.change(within(box).getByPlaceholderText('± points'), { target: { value: '5-' } });
    fireEvent.change(within(box).getByPlaceholderText('Why (e.g. birthday gift)'), { target: { value: ' gift ' } });
    expect(button.disabled).toBe(true);
    fireEvent.change(within(box).getByPlaceholderText('± points'), { target: { value: '-5x' } });
    expect((within(box).getByPlaceholderText('± points') as HTMLInputElement).value).toBe('-5');
    expect(button.disabled).toBe(false);
    fireEvent.click(button);
    await waitFor(() => expect(box.textContent).toContain('115 points'));
    expect(callsOf(invoke, 'adjust_loyalty')).toEqual([{ customerId: 3, points: -5, reason: 'gift' }]);

    // The card: no button while the number is unchanged; an emptied box clears the card.
    const card = within(box).getByLabelText('Card number');
    expect(within(box).queryByRole('button', { name: 'Save' })).toBeNull();
    fireEvent.change(card, { target: { value: '' } });
    fireEvent.click(within(box).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(callsOf(invoke, 'set_loyalty_card')).toEqual([{ customerId: 3, cardNo: '' }]));
  });
});
