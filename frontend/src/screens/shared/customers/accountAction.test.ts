import { describe, expect, it } from 'vitest';

import { actionReady, adjustInput, clearedForm, openingInput, paymentInput, startForm, type ActionForm } from './accountAction';
import { pointsOf } from './loyaltyPoints';

const form = (over: Partial<ActionForm>): ActionForm => ({ ...startForm, ...over });

describe('the account action form', () => {
  // legend: form, may be sent
  it.each<[string, ActionForm, boolean]>([
    ['receive without an amount', form({ amount: null }), false],
    ['receive of 0', form({ amount: 0 }), false],
    ['receive of 1,500', form({ amount: 150_000 }), true],
    ['opening without a date', form({ action: 'opening', amount: 50_000 }), false],
    ['opening with a date', form({ action: 'opening', amount: 50_000, asOf: '2026-10-01' }), true],
    ['adjust with a two-letter reason', form({ action: 'adjust', amount: 100, note: ' ab ' }), false],
    ['adjust with a reason', form({ action: 'adjust', amount: 100, note: 'typo' }), true],
  ])('%s: ready %j', (_, f, ready) => {
    expect(actionReady(f)).toBe(ready);
  });

  it('signs opening balances and adjustments by their direction, and never payments', () => {
    expect(openingInput(3, form({ action: 'opening', amount: 50_000, direction: 'less', asOf: '2026-10-01', note: 'old book' }))).toEqual({
      customerId: 3,
      amountPaisa: -50_000,
      asOfDate: '2026-10-01',
      note: 'old book',
    });
    expect(adjustInput(3, form({ action: 'adjust', amount: 700, direction: 'more', note: ' typo ' }))).toEqual({
      customerId: 3,
      amountPaisa: 700,
      reason: ' typo ',
    });
    expect(paymentInput(3, form({ action: 'refund', amount: 20_000, direction: 'less', paymentTypeId: 4, reference: 'CHQ 9', note: 'n' }))).toEqual({
      customerId: 3,
      amountPaisa: 20_000,
      paymentTypeId: 4,
      reference: 'CHQ 9',
      note: 'n',
    });
  });

  it('clears the amount and texts after a stored change and keeps the choices', () => {
    const before = form({ action: 'opening', amount: 5, direction: 'less', paymentTypeId: 2, reference: 'r', note: 'n', asOf: '2026-10-01' });
    expect(clearedForm(before)).toEqual({ ...before, amount: null, reference: '', note: '' });
  });

  // legend: typed points, number sent (null: the button stays disabled)
  it.each<[string, number | null]>([
    ['-5', -5],
    ['5-', null],
    ['25', 25],
    ['0', null],
    ['--5', null],
    ['', null],
  ])('reads loyalty points %j as %j', (text, points) => {
    expect(pointsOf(text)).toBe(points);
  });
});
