// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { Cell, Report, ReportFilter, ReportRows } from '../../bridge/bindings.gen';
import { StatusContext } from '../../app/StatusContext';
import { PrintContext, type PrintFunction } from '../../print/PrintContext';
import { installBridge, renderWithCache, statusRecord, user } from '../../testing/fakeBridge';
import { posContextRecord } from '../../testing/posContext';
import { tableText } from '../../testing/tableText';
import { ReportsPage } from './ReportsPage';
import { firstRowsCount, pieceRowsCount } from './useReportInTwoSteps';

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

interface AskedRows {
  filter: ReportFilter;
  from: number;
  count: number;
  answer: (rows: ReportRows) => void;
}

/** Rows [from, to) of `report` as cut from build `build`. */
const stretch = (report: Report, from: number, to: number, build = 1): ReportRows => ({
  rows: report.rows.slice(from, to),
  totals: report.totals,
  rowCount: report.rows.length,
  build,
});

/** A bridge whose report answers wait until the test gives them, in any order. */
function openWithHeldAnswers() {
  const asked: Asked[] = [];
  const askedRows: AskedRows[] = [];
  installBridge({
    pos_context: () => posContextRecord({ today }),
    list_reports: () => [{ id: 'sales', group: 'sales', undated: false }],
    run_report: (args) =>
      new Promise<Report>((resolve) => {
        asked.push({ filter: args.filter as ReportFilter, firstRows: (args.firstRows as number | null) ?? null, answer: resolve });
      }),
    report_rows: (args) =>
      new Promise<ReportRows>((resolve) => {
        askedRows.push({ filter: args.filter as ReportFilter, from: args.from as number, count: args.count as number, answer: resolve });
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
  const answerRows = async (n: number, rows: ReportRows) => {
    await waitFor(() => expect(askedRows.length).toBeGreaterThan(n));
    await act(async () => askedRows[n].answer(rows));
  };
  return { asked, askedRows, answer, answerRows };
}

const table = () => tableText(screen.queryByTestId('report-table'));
const shows = (rows: string[][]) => waitFor(() => expect(table()).toEqual(rows));
const header = ['Customer', 'Total'];
const billRows = (tag: string, amounts: number[]) => amounts.map((v, i) => [`${tag} ${i + 1}`, `Rs. ${v / 100}`]);

describe('a report read in two steps', () => {
  it('shows the first rows with the whole report totals, then appends the rest in order as it comes', async () => {
    const { asked, askedRows, answer, answerRows } = openWithHeldAnswers();
    const all = [100, 200, 300, 400, 500];
    const whole = bills('Today', all);
    await waitFor(() => expect(asked).toHaveLength(1));
    expect(asked[0].firstRows).toBe(firstRowsCount);

    await answer(0, bills('Today', all, 1));
    await shows([header, ['Today 1', 'Rs. 1'], ['Total (5 rows)', 'Rs. 15']]);
    await waitFor(() => expect(askedRows).toHaveLength(1));
    expect(askedRows[0]).toMatchObject({ from: 0, count: pieceRowsCount, filter: asked[0].filter });

    await answerRows(0, stretch(whole, 0, 2));
    await shows([header, ...billRows('Today', [100, 200]), ['Total (5 rows)', 'Rs. 15']]);
    await waitFor(() => expect(askedRows).toHaveLength(2));
    expect(askedRows[1].from).toBe(2);

    await answerRows(1, stretch(whole, 2, 4));
    await shows([header, ...billRows('Today', [100, 200, 300, 400]), ['Total (5 rows)', 'Rs. 15']]);
    await answerRows(2, stretch(whole, 4, 5));
    expect(askedRows[2].from).toBe(4);
    await shows([header, ...billRows('Today', all), ['Total (5 rows)', 'Rs. 15']]);
    expect(asked).toHaveLength(1);
    expect(askedRows).toHaveLength(3);
  });

  it('never shows the rows of one choice under the totals of another when the dates change while loading', async () => {
    const { asked, askedRows, answer, answerRows } = openWithHeldAnswers();
    const todays = bills('Today', [100, 200, 300]);
    await answer(0, bills('Today', [100, 200, 300], 1));
    await answerRows(0, stretch(todays, 0, 2));
    await waitFor(() => expect(askedRows).toHaveLength(2));

    // The dates change while today's rows are still on their way.
    fireEvent.click(within(screen.getByRole('group', { name: 'Dates' })).getByRole('button', { name: 'Yesterday' }));
    await waitFor(() => expect(asked).toHaveLength(2));
    expect(asked[1].firstRows).toBe(firstRowsCount);
    expect(asked[1].filter.dateFrom).toBe('2026-10-08');

    // Today's late stretch belongs to the old dates: today's rows so far stay, dimmed, and no more
    // of today's are asked for.
    await answerRows(1, stretch(todays, 2, 3));
    await shows([header, ...billRows('Today', [100, 200]), ['Total (3 rows)', 'Rs. 6']]);

    const yesterdays = bills('Yesterday', [700, 800]);
    await answer(1, bills('Yesterday', [700, 800], 1));
    await shows([header, ['Yesterday 1', 'Rs. 7'], ['Total (2 rows)', 'Rs. 15']]);
    await waitFor(() => expect(askedRows).toHaveLength(3));
    expect(askedRows[2]).toMatchObject({ from: 0, filter: asked[1].filter });

    await answerRows(2, stretch(yesterdays, 0, 2));
    await shows([header, ...billRows('Yesterday', [700, 800]), ['Total (2 rows)', 'Rs. 15']]);
    expect(askedRows).toHaveLength(3);
  });

  it('starts over when the report was built again between two stretches', async () => {
    const { askedRows, answer, answerRows } = openWithHeldAnswers();
    const before = bills('Before', [100, 200, 300, 400]);
    const after = bills('After', [100, 200, 300, 400, 900]);
    await answer(0, bills('Before', [100, 200, 300, 400], 1));
    await answerRows(0, stretch(before, 0, 2, 7));
    await shows([header, ...billRows('Before', [100, 200]), ['Total (4 rows)', 'Rs. 10']]);

    // A sale in between: the program built the report again, so the next stretch is of build 8.
    await answerRows(1, stretch(after, 2, 4, 8));
    await waitFor(() => expect(askedRows).toHaveLength(3));
    expect(askedRows[2].from).toBe(0);
    await answerRows(2, stretch(after, 0, 5, 8));
    await shows([header, ...billRows('After', [100, 200, 300, 400, 900]), ['Total (5 rows)', 'Rs. 19']]);
    expect(
      table()
        .flat()
        .some((cell) => cell.startsWith('Before')),
    ).toBe(false);
  });
});
