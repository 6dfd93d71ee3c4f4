// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { Cell, Report, ReportFilter } from '../../bridge/bindings.gen';
import { StatusContext } from '../../app/StatusContext';
import { PrintContext, type PrintFunction } from '../../print/PrintContext';
import { installBridge, renderWithCache, statusRecord, user } from '../../testing/fakeBridge';
import { tableText } from '../../testing/tableText';
import { ReportsPage } from './ReportsPage';
import { firstRowsCount } from './useReportInTwoSteps';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const today = '2026-10-09';
const money = (v: number): Cell => ({ text: null, value: v });
const text = (s: string | null): Cell => ({ text: s, value: null });

/** A bill list of `totals.length` rows named after `tag`; `first` keeps only that many, as the command does. */
function bills(tag: string, amounts: number[], first?: number): Report {
  const rows = amounts.map((v, i) => [text(`${tag} ${i + 1}`), money(v)]);
  return {
    id: 'sales',
    columns: [
      { key: 'customer', kind: 'text', total: false },
      { key: 'total', kind: 'money', total: true },
    ],
    rows: first === undefined ? rows : rows.slice(0, first),
    totals: [text(String(amounts.length)), money(amounts.reduce((a, b) => a + b, 0))],
    dateFrom: today,
    dateTo: today,
    undated: false,
    costHidden: false,
  };
}

interface Asked {
  filter: ReportFilter;
  firstRows: number | null;
  answer: (report: Report) => void;
}

/** A bridge whose report answers wait until the test gives them, in any order. */
function openWithHeldAnswers() {
  const asked: Asked[] = [];
  installBridge({
    pos_context: () => ({ today }),
    list_reports: () => [{ id: 'sales', group: 'sales', undated: false }],
    run_report: (args) =>
      new Promise<Report>((resolve) => {
        asked.push({ filter: args.filter as ReportFilter, firstRows: (args.firstRows as number | null) ?? null, answer: resolve });
      }),
  });
  const status = statusRecord({ session: user(1, 'Imran Khan', 'admin'), users: [user(1, 'Imran Khan', 'admin')] });
  renderWithCache(
    <StatusContext.Provider value={status}>
      <PrintContext.Provider value={vi.fn<PrintFunction>(async () => undefined)}>
        <MemoryRouter initialEntries={['/reports']}>
          <ReportsPage />
        </MemoryRouter>
      </PrintContext.Provider>
    </StatusContext.Provider>,
  );
  const answer = async (n: number, report: Report) => {
    await waitFor(() => expect(asked.length).toBeGreaterThan(n));
    await act(async () => asked[n].answer(report));
  };
  return { asked, answer };
}

const table = () => tableText(screen.queryByTestId('report-table'));
const shows = (rows: string[][]) => waitFor(() => expect(table()).toEqual(rows));

describe('a report read in two steps', () => {
  it('shows the first rows with the whole report totals, asks for the rest only then, and fills it in', async () => {
    const { asked, answer } = openWithHeldAnswers();
    const all = [100, 200, 300, 400, 500];
    await waitFor(() => expect(asked).toHaveLength(1));
    expect(asked[0].firstRows).toBe(firstRowsCount);

    await answer(0, bills('Today', all, 2));
    await shows([
      ['Customer', 'Total'],
      ['Today 1', 'Rs. 1'],
      ['Today 2', 'Rs. 2'],
      ['Total (5 rows)', 'Rs. 15'],
    ]);
    await waitFor(() => expect(asked).toHaveLength(2));
    expect(asked[1]).toMatchObject({ firstRows: null, filter: asked[0].filter });

    await answer(1, bills('Today', all));
    await shows([
      ['Customer', 'Total'],
      ...all.map((v, i) => [`Today ${i + 1}`, `Rs. ${v / 100}`]),
      ['Total (5 rows)', 'Rs. 15'],
    ]);
  });

  it('never shows the rows of one choice under the totals of another when the dates change while loading', async () => {
    const { asked, answer } = openWithHeldAnswers();
    await answer(0, bills('Today', [100, 200, 300], 1));
    await waitFor(() => expect(asked).toHaveLength(2));

    // The dates change while today's full answer is still on its way.
    fireEvent.click(within(screen.getByRole('group', { name: 'Dates' })).getByRole('button', { name: 'Yesterday' }));
    await waitFor(() => expect(asked).toHaveLength(3));
    expect(asked[2].firstRows).toBe(firstRowsCount);
    expect(asked[2].filter.dateFrom).toBe('2026-10-08');

    // Today's late full answer belongs to the old dates: today's first rows stay, dimmed, whole.
    await answer(1, bills('Today', [100, 200, 300]));
    await shows([['Customer', 'Total'], ['Today 1', 'Rs. 1'], ['Total (3 rows)', 'Rs. 6']]);

    await answer(2, bills('Yesterday', [700, 800], 1));
    await shows([['Customer', 'Total'], ['Yesterday 1', 'Rs. 7'], ['Total (2 rows)', 'Rs. 15']]);
    await waitFor(() => expect(asked).toHaveLength(4));
    expect(asked[3]).toMatchObject({ firstRows: null, filter: asked[2].filter });

    await answer(3, bills('Yesterday', [700, 800]));
    await shows([['Customer', 'Total'], ['Yesterday 1', 'Rs. 7'], ['Yesterday 2', 'Rs. 8'], ['Total (2 rows)', 'Rs. 15']]);
  });
});
