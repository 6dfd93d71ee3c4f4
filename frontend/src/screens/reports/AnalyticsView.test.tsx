// @vitest-environment jsdom
import { cleanup, fireEvent, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import type { Analytics, AnalyticsFilter, MonthTrend } from '../../bridge/bindings.gen';
import { callsOf, installBridge, refusal, renderWithCache, type Handlers } from '../../testing/fakeBridge';
import { tableText } from '../../testing/tableText';
import { AnalyticsView } from './AnalyticsView';
import { repeatRateText } from '../../lib/formatCell';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const month = (label: string, over: Partial<MonthTrend> = {}): MonthTrend => ({
  month: label,
  invoices: 4,
  salesPaisa: 2_400_000,
  averagePaisa: 600_000,
  grossProfitPaisa: null,
  customers: 3,
  newCustomers: 1,
  ...over,
});

function figures(over: Partial<Analytics> = {}): Analytics {
  return {
    dateFrom: '2025-11-01',
    dateTo: '2026-10-09',
    months: [month('2026-09'), month('2026-10', { customers: 2, newCustomers: 2 })],
    topCustomers: [{ customerId: 7, name: 'Bilal Ahmed', invoices: 1, salesPaisa: 600_000, lastVisit: '2026-10-08' }],
    customers: 4,
    repeatRateBp: 2350,
    averagePaisa: 600_000,
    salesPaisa: 4_800_000,
    brands: {
      id: 'brands',
      columns: [
        { key: 'brand', kind: 'text', total: false },
        { key: 'sales', kind: 'money', total: true },
        { key: 'margin', kind: 'percent', total: false },
      ],
      rows: [
        [
          { text: 'Shell', value: null },
          { text: null, value: 4_800_000 },
          { text: null, value: 1250 },
        ],
      ],
      totals: [],
      dateFrom: '2025-11-01',
      dateTo: '2026-10-09',
      undated: false,
      costHidden: false,
    },
    ...over,
  };
}

function open(handlers: Handlers) {
  const invoke = installBridge(handlers);
  renderWithCache(<AnalyticsView today="2026-10-09" />);
  return invoke;
}

describe('AnalyticsView', () => {
  it('asks for about twelve months and lays out tiles, months, customers and brands', async () => {
    const invoke = open({ analytics: () => figures() });
    const months = await screen.findByTestId('analytics-months');
    expect(callsOf(invoke, 'analytics')[0].filter).toEqual({ dateFrom: '2025-11-01', dateTo: '2026-10-09' });
    expect(
      within(screen.getByTestId('analytics-tiles'))
        .getAllByText(/./)
        .map((e) => e.textContent),
    ).toEqual(['Sales', 'Rs. 48,000', 'Average bill', 'Rs. 6,000', 'Customers', '4', 'Came back', '23.5%']);
    expect(tableText(months)).toEqual([
      ['Month', 'Bills', 'Sales', 'Average bill', 'Customers', 'New', 'Returning'],
      ['2026-09', '4', 'Rs. 24,000', 'Rs. 6,000', '3', '1', '2'],
      ['2026-10', '4', 'Rs. 24,000', 'Rs. 6,000', '2', '2', '0'],
    ]);
    expect(screen.getByRole('img', { name: 'Month by month: Rs. 48,000' })).toBeTruthy();
    expect(tableText(screen.getByTestId('top-customers'))).toEqual([['Bilal Ahmed', '1 visit', '08-10-2026', 'Rs. 6,000']]);
    expect(tableText(screen.getByTestId('brand-performance'))).toEqual([
      ['Brand', 'Sales', 'Margin'],
      ['Shell', 'Rs. 48,000', '12.50%'],
    ]);
  });

  it('shows the gross profit column when a month carries one, blank for a month without', async () => {
    open({ analytics: () => figures({ months: [month('2026-09', { grossProfitPaisa: 500_000 }), month('2026-10')] }) });
    const rows = tableText(await screen.findByTestId('analytics-months'));
    expect(rows[0]).toEqual(['Month', 'Bills', 'Sales', 'Average bill', 'Gross profit', 'Customers', 'New', 'Returning']);
    expect(rows[1][4]).toBe('Rs. 5,000');
    expect(rows[2][4]).toBe('');
  });

  it('fetches again for a new range and shows a refusal', async () => {
    const invoke = open({
      analytics: (args) => {
        if ((args.filter as AnalyticsFilter).dateFrom === '2026-10-01') throw refusal('date_range', 'errors.dateRange');
        return figures();
      },
    });
    await screen.findByTestId('analytics-months');
    fireEvent.change(screen.getByLabelText('From'), { target: { value: '01-10-2026' } });
    expect((await screen.findByRole('alert')).textContent).toBe('Check the dates.');
    expect(callsOf(invoke, 'analytics').at(-1)?.filter).toEqual({ dateFrom: '2026-10-01', dateTo: '2026-10-09' });
  });

  it.each([
    ['To', '10-10-2026'],
    ['From', '10-10-2026'],
  ])('sends no range with %s typed past its limit (%s), and marks the box', async (label, typed) => {
    const invoke = open({ analytics: () => figures() });
    await screen.findByTestId('analytics-months');
    const box = screen.getByLabelText(label);
    fireEvent.change(box, { target: { value: typed } });
    fireEvent.blur(box);
    expect(box.getAttribute('aria-invalid')).toBe('true');
    expect(callsOf(invoke, 'analytics').map((a) => a.filter)).toEqual([{ dateFrom: '2025-11-01', dateTo: '2026-10-09' }]);
  });

  it.each([
    [2350, '23.5%'],
    [0, '0.0%'],
    [10000, '100.0%'],
    [3333, '33.3%'],
  ])('writes a repeat rate of %i basis points as %s', (bp, shown) => {
    expect(repeatRateText(bp)).toBe(shown);
  });
});
