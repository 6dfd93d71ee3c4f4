// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import type { CouponData, CouponView, ReminderRule, RetailSettings, TargetRow } from '../../bridge/bindings.gen';
import { StatusContext } from '../../app/StatusContext';
import { callsOf, installBridge, renderWithCache, statusRecord } from '../../testing/fakeBridge';
import { tableText } from '../../testing/tableText';
import { CouponsTab } from './CouponsTab';
import { newCoupon } from './couponText';
import { RemindersTab } from './RemindersTab';
import { RetailTab } from './RetailTab';
import { TargetsTab } from './TargetsTab';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const byId = (id: string) => document.getElementById(id) as HTMLInputElement;
const type = (id: string, value: string) => fireEvent.change(byId(id), { target: { value } });
const button = (name: string, inside: HTMLElement = document.body) => within(inside).getByRole('button', { name }) as HTMLButtonElement;

const rules: ReminderRule[] = [
  { kind: 'credit_due', isEnabled: true, daysBefore: 0, intervalDays: null, intervalKm: null, thresholdPaisa: 100000, minAgeDays: 30 },
  { kind: 'service_due', isEnabled: true, daysBefore: 7, intervalDays: 90, intervalKm: null, thresholdPaisa: null, minAgeDays: null },
  { kind: 'dormant', isEnabled: false, daysBefore: 0, intervalDays: 180, intervalKm: null, thresholdPaisa: null, minAgeDays: null },
];

describe('RemindersTab', () => {
  it('orders the cards by kind, reads typed numbers and drops other cards’ edits on a save', async () => {
    const invoke = installBridge({ reminder_rules: () => rules, save_reminder_rule: (a) => [a.rule, ...rules.slice(0, 1), rules[2]] });
    renderWithCache(<RemindersTab />);
    await screen.findByTestId('rule-service_due');
    expect(screen.getAllByTestId(/^rule-/).map((c) => c.dataset.testid)).toEqual(['rule-service_due', 'rule-dormant', 'rule-credit_due']);

    const service = screen.getByTestId('rule-service_due');
    expect(button('Save', service).disabled).toBe(true);
    type('rule-service_due-daysBefore', '7x');
    expect(byId('rule-service_due-daysBefore').value).toBe('0');
    type('rule-service_due-intervalDays', '');
    expect(button('Save', service).disabled).toBe(false);

    type('rule-dormant-intervalDays', '200');
    fireEvent.click(button('Save', service));
    await waitFor(() => expect(callsOf(invoke, 'save_reminder_rule')).toHaveLength(1));
    expect(callsOf(invoke, 'save_reminder_rule')[0].rule).toEqual({ ...rules[1], daysBefore: 0, intervalDays: null });
    await waitFor(() => expect(byId('rule-dormant-intervalDays').value).toBe('180'));
  });
});

const retail: RetailSettings = {
  returnPolicyDays: 30,
  scaleBarcodePrefix: '21',
  scaleItemDigits: 5,
  scaleValueKind: 'weight',
  scaleValueDigits: 5,
  loyaltyRupeesPerPoint: 100,
  loyaltyPointValuePaisa: 100,
  loyaltyMinRedeemPoints: 10,
  loyaltyExpiryDays: 0,
};

describe('RetailTab', () => {
  it('saves only a changed record, numbers read from digits alone', async () => {
    const invoke = installBridge({ retail_settings: () => retail, save_retail_settings: (a) => a.settings });
    renderWithCache(
      <StatusContext.Provider value={statusRecord({ modules: [] })}>
        <RetailTab />
      </StatusContext.Provider>,
    );
    await waitFor(() => expect(byId('rt-returnPolicyDays')).toBeTruthy());
    expect(button('Save').disabled).toBe(true);
    expect(screen.queryByText('Loyalty points')).toBeNull();
    type('rt-returnPolicyDays', '12x');
    type('rt-scaleBarcodePrefix', '5a');
    expect(byId('rt-scaleBarcodePrefix').value).toBe('5');
    fireEvent.click(button('Save'));
    expect(await screen.findByText('Saved')).toBeTruthy();
    // The hidden loyalty values go back unchanged.
    expect(callsOf(invoke, 'save_retail_settings')).toEqual([{ settings: { ...retail, returnPolicyDays: 0, scaleBarcodePrefix: '5' } }]);
    expect(button('Save').disabled).toBe(true);
  });
});

const coupon = (data: Partial<CouponData>, over: Partial<CouponView> = {}): CouponView => ({
  id: 1,
  data: { ...newCoupon, code: 'EID-10', ...data },
  customer: null,
  used: 2,
  discountGivenPaisa: 5000,
  createdAt: '2026-10-01T10:00:00Z',
  ...over,
});

describe('CouponsTab', () => {
  it('describes each coupon’s discount and rules', async () => {
    installBridge({
      list_coupons: () => [
        coupon({ minBillPaisa: 50000, expiresOn: '2026-12-31', usageLimitTotal: 1 }),
        coupon({ code: 'FLAT', discountKind: 'amount', discountValue: 20000, usageLimitTotal: 5 }, { id: 2, customer: 'Bilal' }),
      ],
    });
    renderWithCache(<CouponsTab />);
    await screen.findByText('FLAT');
    const rows = tableText(screen.getByTestId('coupons')).slice(1);
    expect(rows[0][1]).toBe('10%');
    expect(rows[0][2]).toBe('bill ≥ Rs. 500 · until 31-12-2026 · 1 use');
    expect(rows[1][1]).toBe('Rs. 200');
    expect(rows[1][2]).toBe('only Bilal · 5 uses');
  });

  it('creates a coupon from the defaults with the code trimmed and in capitals', async () => {
    const invoke = installBridge({ list_coupons: () => [], list_categories: () => [], save_coupon: () => coupon({}) });
    renderWithCache(<CouponsTab />);
    expect(await screen.findByText('No coupons yet.')).toBeTruthy();
    fireEvent.click(screen.getByTestId('new-coupon'));
    type('cp-code', ' eid-10 ');
    fireEvent.change(byId('cp-kind'), { target: { value: 'amount' } });
    expect(byId('cp-value').value).toBe('100');
    fireEvent.change(byId('cp-kind'), { target: { value: 'percent' } });
    fireEvent.click(button('Save'));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(callsOf(invoke, 'save_coupon')).toEqual([{ id: null, data: { ...newCoupon, code: 'EID-10', discountValue: 1000 } }]);
    expect(callsOf(invoke, 'list_coupons')).toHaveLength(2);
  });
});

const targetRow = (targets: number[], achieved: number[]): TargetRow => ({
  staffId: 4,
  staff: 'Asad',
  targetsPaisa: [...targets, ...Array(12 - targets.length).fill(0)],
  achievedPaisa: [...achieved, ...Array(12 - achieved.length).fill(0)],
});

describe('TargetsTab', () => {
  it('colours only months with a target and starts again from the stored year', async () => {
    const year = new Date().getFullYear();
    const invoke = installBridge({
      sales_targets: (a) => (a.year === year ? [targetRow([100000, 100000], [150000, 50000, 70000])] : [targetRow([], [])]),
      save_sales_targets: (a) => [targetRow(a.targetsPaisa as number[], [])],
    });
    renderWithCache(<TargetsTab />);
    const box = await screen.findByTestId('targets-Asad');
    const sold = tableText(within(box).getByRole('table'))[2];
    expect(sold.slice(1, 5).map((c) => c !== '')).toEqual([true, true, true, false]);
    const soldCells = within(box).getAllByRole('row')[2].querySelectorAll('td');
    expect([...soldCells].slice(0, 3).map((c) => c.className.match(/text-(success|destructive)/)?.[1] ?? null)).toEqual([
      'success',
      'destructive',
      null,
    ]);

    const jan = () => within(screen.getByTestId('targets-Asad')).getByLabelText('Target for Jan') as HTMLInputElement;
    fireEvent.change(jan(), { target: { value: '999' } });
    fireEvent.change(screen.getByLabelText('Year'), { target: { value: String(year + 1) } });
    await waitFor(() => expect(jan().value).toBe(''));
    fireEvent.change(screen.getByLabelText('Year'), { target: { value: String(year) } });
    await waitFor(() => expect(jan().value).toBe('1000'));

    fireEvent.change(jan(), { target: { value: '' } });
    fireEvent.click(button('Save', screen.getByTestId('targets-Asad')));
    await waitFor(() => expect(callsOf(invoke, 'save_sales_targets')).toHaveLength(1));
    expect(callsOf(invoke, 'save_sales_targets')[0]).toEqual({ staffId: 4, year, targetsPaisa: [0, 100000, ...Array(10).fill(0)] });
  });
});
