// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { createRef, useEffect, useState } from 'react';
import { afterEach, describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import type { PaymentTotals, PaymentType } from '../../bridge/bindings.gen';
import type { PaymentMode } from './payment';
import { PaymentPanel } from './PaymentPanel';

afterEach(cleanup);

const type = (id: number, code: string, isActive = true): PaymentType => ({
  id,
  code,
  name: code.toUpperCase(),
  isCash: code === 'cash',
  isSystem: false,
  isActive,
});
const types = [type(1, 'card'), type(2, 'cash'), type(3, 'cheque', false)];

interface Options {
  total?: number;
  creditAllowed?: boolean;
  settled?: PaymentTotals | null;
  start?: PaymentMode;
}

let state: { split: PaymentMode; tendered: number | null; promise: string | null };

function Harness({ total = 100000, creditAllowed = false, settled = null, start = null }: Options) {
  const [split, setSplit] = useState<PaymentMode>(start);
  const [tendered, setTendered] = useState<number | null>(null);
  const [promise, setPromise] = useState<string | null>('2026-10-20');
  useEffect(() => {
    state = { split, tendered, promise };
  });
  return (
    <PaymentPanel
      ref={amountRef}
      totalPaisa={total}
      settled={settled}
      types={types}
      split={split}
      onSplit={setSplit}
      tendered={tendered}
      onTendered={setTendered}
      creditAllowed={creditAllowed}
      promissoryDate={promise}
      onPromissory={setPromise}
      today="2026-10-09"
    />
  );
}

const amountRef = createRef<HTMLInputElement>();
const button = (name: string) => screen.getByRole('button', { name });
const typeIn = (el: Element, value: string) => fireEvent.change(el, { target: { value } });
const byId = (id: string) => document.getElementById(id) as HTMLInputElement;
const settledWith = (creditPaisa: number): PaymentTotals => ({ paidPaisa: 0, creditPaisa, cashPaisa: 0, changePaisa: 0 });

describe('PaymentPanel in cash', () => {
  it.each([
    ['', '—'],
    ['999', 'Not enough'],
    ['1,000', 'Rs. 0'],
    ['1500', 'Rs. 500'],
  ])('cash received %j shows %j', (typed, shown) => {
    render(<Harness />);
    typeIn(byId('tendered'), typed);
    expect(screen.getByTestId('change').textContent).toBe(shown);
  });

  it('gives F4 the cash received box', () => {
    render(<Harness />);
    expect(amountRef.current).toBe(byId('tendered'));
  });
});

describe('PaymentPanel modes', () => {
  it('splits the whole amount due in the cash type, and back to cash keeps the cash received', () => {
    render(<Harness creditAllowed />);
    typeIn(byId('tendered'), '2000');
    fireEvent.click(button('Split / card'));
    expect(state.split).toEqual([{ paymentTypeId: 2, amountPaisa: 100000, reference: '' }]);
    expect(state.promise).toBeNull();
    expect(amountRef.current).toBe(byId('pay-0'));
    expect(button('Split / card').getAttribute('aria-pressed')).toBe('true');
    // Switched-off types are not offered.
    expect(screen.getAllByRole('option').map((o) => o.textContent)).toEqual(['CARD', 'CASH']);

    fireEvent.click(button('Cash'));
    expect(state.split).toBeNull();
    expect(state.tendered).toBe(200000);
  });

  it('starts a split at 0 when nothing is due', () => {
    render(<Harness total={0} />);
    fireEvent.click(button('Split / card'));
    expect(state.split).toEqual([{ paymentTypeId: 2, amountPaisa: 0, reference: '' }]);
  });

  it('offers the account only when credit is allowed; deleting the last row leaves it in effect', () => {
    const { unmount } = render(<Harness />);
    expect(screen.queryByRole('button', { name: 'On account' })).toBeNull();
    unmount();

    render(<Harness creditAllowed />);
    fireEvent.click(button('Split / card'));
    fireEvent.click(button('Delete'));
    expect(state.split).toEqual([]);
    expect(button('On account').getAttribute('aria-pressed')).toBe('true');
  });

  it('adds a payment for what is still open and edits rows in place', () => {
    render(<Harness />);
    fireEvent.click(button('Split / card'));
    typeIn(byId('pay-0'), '600');
    const add = button('Add payment');
    add.focus();
    fireEvent.click(add);
    expect(state.split?.map((p) => p.amountPaisa)).toEqual([60000, 40000]);
    // The new row's type is where the cashier goes next; the first row keeps its own.
    expect(document.activeElement).toBe(screen.getAllByLabelText('Payment type')[1]);
    typeIn(screen.getAllByLabelText('Payment type')[1], '1');
    typeIn(screen.getAllByPlaceholderText('Ref / last digits')[1], '4242');
    expect(state.split?.[1]).toEqual({ paymentTypeId: 1, amountPaisa: 40000, reference: '4242' });
    typeIn(byId('pay-1'), '');
    expect(state.split?.[1].amountPaisa).toBe(0);
  });
});

describe('PaymentPanel open amount', () => {
  it.each([
    [true, '400', 'Rs. 600 on account'],
    [false, '400', 'Rs. 600 still to pay'],
    [false, '1200', 'Rs. 200 too much'],
    [false, '1000', 'Fully paid'],
  ])('credit %j, paid %j reads %j', (creditAllowed, paid, text) => {
    render(<Harness creditAllowed={creditAllowed} start={[{ paymentTypeId: 1, amountPaisa: 0, reference: '' }]} />);
    typeIn(byId('pay-0'), paid);
    expect(screen.getByText(text)).toBeTruthy();
  });
});

describe('PaymentPanel promise date', () => {
  it.each([
    ['credit allowed and an unpaid part', true, settledWith(5000), true],
    ['nothing unpaid', true, settledWith(0), false],
    ['no preview yet', true, null, false],
    ['credit not allowed', false, settledWith(5000), false],
  ])('%s', (_, creditAllowed, settled, shown) => {
    render(<Harness creditAllowed={creditAllowed} settled={settled} start={[]} />);
    expect(byId('promissory') !== null).toBe(shown);
  });

  it('shows the promise in the shop format, steps no earlier than today, and an emptied box is no promise', () => {
    render(<Harness creditAllowed settled={settledWith(5000)} start={[]} />);
    expect(byId('promissory').value).toBe('20-10-2026');
    // Page down steps a month back, which is before today: the promise stops at today
    fireEvent.keyDown(byId('promissory'), { key: 'PageDown' });
    expect(state.promise).toBe('2026-10-09');
    typeIn(byId('promissory'), '');
    expect(state.promise).toBeNull();
  });
});
