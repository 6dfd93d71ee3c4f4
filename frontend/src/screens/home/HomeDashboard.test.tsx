// @vitest-environment jsdom
import { act, cleanup, render, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { AppStatus, Attention, Dashboard, Point } from '../../bridge/bindings.gen';
import { callsOf, installBridge, refusal, renderWithCache, statusRecord, user, type Handlers } from '../../testing/fakeBridge';
import { BarChart } from '../../ui/BarChart';
import { HomeDashboard } from './HomeDashboard';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.__TDM_IPC__;
});

const allOn: Attention = { lowStock: 2, belowZero: 0, vehiclesDue: 1, remindersDue: 3, jobsOpen: 4, promisesDue: 0, expiring: 5 };
const days = (values: number[]): Point[] => values.map((value, i) => ({ label: `2026-10-0${i + 1}`, value }));

function dashboard(over: Partial<Dashboard> = {}): Dashboard {
  return {
    today: '2026-10-09',
    stats: {
      salesPaisa: 1_200_000,
      invoices: 2,
      averagePaisa: 600_000,
      returnsPaisa: 50_000,
      cashExpectedPaisa: 900_000,
      receivablesPaisa: 600_000,
      grossProfitPaisa: 300_000,
    },
    attention: allOn,
    bestSellers: [{ name: 'Engine oil 4L', qtyMilli: 2500, salesPaisa: 1_200_000 }],
    graphs: { sales: days([0, 600_000, 1_200_000]), invoices: days([0, 1, 2]), customers: days([0, 1, 1]) },
    ...over,
  };
}

const owner = (over: Partial<AppStatus> = {}) =>
  statusRecord({ session: user(1, 'Imran Khan', 'admin'), modules: ['vehicles', 'job_cards'], ...over });

function open(handlers: Handlers, status = owner()) {
  const invoke = installBridge(handlers);
  const view = renderWithCache(
    <MemoryRouter>
      <HomeDashboard status={status} />
    </MemoryRouter>,
  );
  return { invoke, ...view };
}

const statTexts = () => [...screen.getByTestId('dashboard-stats').children].map((box) => box.textContent);

describe('HomeDashboard', () => {
  it('greets, shows the figures, charts, attention and best sellers', async () => {
    open({ dashboard: () => dashboard() });
    expect(screen.getByTestId('home-greeting').textContent).toBe('Hello, Imran Khan');
    await screen.findByTestId('dashboard-stats');
    expect(statTexts()).toEqual([
      'Sales todayRs. 12,000',
      'Bills2',
      'Average billRs. 6,000',
      'Cash in drawerRs. 9,000',
      'Customers oweRs. 6,000',
      'Gross profit todayRs. 3,000',
    ]);
    expect(screen.getByRole('img', { name: 'Sales: Rs. 18,000' })).toBeTruthy();
    expect(screen.getByRole('img', { name: 'Customers served: 2' })).toBeTruthy();
    const links = within(screen.getByTestId('attention')).getAllByRole('link');
    expect(links.map((a) => [a.textContent, a.getAttribute('href')])).toEqual([
      ['Items at or below reorder point2', '/inventory?tab=reorder'],
      ['Items below zero0', '/inventory'],
      ['Vehicles due within 7 days1', '/due'],
      ['Reminders on the Due list3', '/due'],
      ['Jobs in the workshop4', '/job-cards'],
      ['Promised payments due0', '/accounts?tab=receivables'],
      ['Batches expiring within 30 days5', '/inventory?tab=expiry'],
    ]);
    expect(links.map((a) => a.querySelector('[data-testid="attention-warning"]') !== null)).toEqual([true, false, true, true, true, false, true]);
    expect(within(screen.getByTestId('best-sellers')).getByRole('listitem').textContent).toBe('Engine oil 4L2.5Rs. 12,000');
    expect(screen.getByTestId('industry-name').textContent).toBe('Oil change / lube shop');
    expect(
      within(screen.getByTestId('enabled-modules'))
        .getAllByRole('listitem')
        .map((li) => li.textContent),
    ).toEqual(['Vehicles', 'Job cards']);
    expect(screen.getByTestId('app-version').textContent).toBe('1.0.3');
  });

  it.each([
    ['without the figures right: no boxes, still the lists', { stats: null }, null, 7],
    ['without cost: returns in the sixth box', { stats: { ...dashboard().stats!, grossProfitPaisa: null } }, 'Returns todayRs. 500', 7],
    [
      'with vehicles, job cards and batches off: four entries',
      { attention: { ...allOn, vehiclesDue: null, jobsOpen: null, expiring: null } },
      'Gross profit todayRs. 3,000',
      4,
    ],
  ])('%s', async (_, over, sixth, entries) => {
    open({ dashboard: () => dashboard(over) });
    await screen.findByTestId('attention');
    if (sixth === null) expect(screen.queryByTestId('dashboard-stats')).toBeNull();
    else expect(statTexts()[5]).toBe(sixth);
    expect(within(screen.getByTestId('attention')).getAllByRole('link')).toHaveLength(entries);
  });

  it('shows a notice without graphs and a line without sales', async () => {
    open({ dashboard: () => dashboard({ graphs: null, bestSellers: [] }) });
    expect(await screen.findByText('Graphs are switched off for your user.')).toBeTruthy();
    expect(screen.queryByTestId('bar-chart')).toBeNull();
    expect(screen.getByText('No sales yet this week.')).toBeTruthy();
  });

  it('keeps the business type while loading and shows a failure under the greeting', async () => {
    open({
      dashboard: () => {
        throw refusal('forbidden', 'errors.forbidden');
      },
    });
    expect(screen.getByTestId('industry-name').textContent).toBe('Oil change / lube shop');
    expect((await screen.findByRole('alert')).textContent).toBe("You don't have permission to do this.");
    expect(screen.queryByTestId('attention')).toBeNull();
  });

  it('refreshes every minute and stops once left', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { invoke, unmount } = open({ dashboard: () => dashboard() });
    await screen.findByTestId('attention');
    expect(callsOf(invoke, 'dashboard')).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(callsOf(invoke, 'dashboard')).toHaveLength(2);
    unmount();
    await act(() => vi.advanceTimersByTimeAsync(120_000));
    expect(callsOf(invoke, 'dashboard')).toHaveLength(2);
  });
});

describe('BarChart', () => {
  const plain = (v: number) => String(v);
  const bars = () => [...screen.getByTestId('bar-chart').querySelectorAll('rect')];

  it('scales to the largest value and skips negative ones', () => {
    render(<BarChart points={days([50, 100, -20])} format={plain} label="Sales" />);
    expect(screen.getByRole('img', { name: 'Sales: 130' })).toBeTruthy();
    expect(bars().map((r) => [r.getAttribute('x'), r.getAttribute('height')])).toEqual([
      [String(0.15 * (100 / 3)), '68'],
      [String(100 / 3 + 0.15 * (100 / 3)), '136'],
    ]);
    expect(bars()[1].querySelector('title')?.textContent).toBe('02-10-2026: 100');
    expect(screen.getByText('01-10-2026')).toBeTruthy();
    expect(screen.getByText('03-10-2026')).toBeTruthy();
  });

  it('draws nothing for zeros and no labels without points', () => {
    render(<BarChart points={days([0, 0])} format={plain} label="Customers" />);
    expect(screen.getByRole('img', { name: 'Customers: 0' })).toBeTruthy();
    expect(bars()).toHaveLength(0);
    cleanup();
    render(<BarChart points={[]} format={plain} label="Customers" />);
    expect(screen.getByTestId('bar-chart').nextElementSibling?.textContent).toBe('');
  });
});
