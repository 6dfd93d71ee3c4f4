// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { DueFilter, DueList, DueRow } from '../../bridge/bindings.gen';
import { callsOf, installBridge, renderWithCache, type Handlers } from '../../testing/fakeBridge';
import { tableText } from '../../testing/tableText';
import { DueScreen } from './DueScreen';

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  delete window.__TDM_IPC__;
});

function row(over: Partial<DueRow>): DueRow {
  return {
    id: 1,
    kind: 'service_due',
    status: 'open',
    customerId: 1,
    customer: 'Bilal Ahmed',
    phone: '0300-1234567',
    area: 'Model Town',
    vehicleId: 1,
    regNo: 'LEA-123',
    vehicle: 'Honda Civic',
    vehicleType: 'car',
    product: null,
    dueDate: '2026-10-06',
    dueKm: 45000,
    amountPaisa: null,
    lastVisit: '2026-07-06',
    daysLate: 3,
    lastOutcome: null,
    lastNote: null,
    lastCalledAt: null,
    ...over,
  };
}

function answer(rows: DueRow[]): DueList {
  return {
    today: '2026-10-09',
    dateTo: '2026-10-16',
    rows,
    counts: [
      ['service_due', 4],
      ['credit_due', 1],
    ],
  };
}

function open(path: string, handlers: Handlers) {
  const invoke = installBridge(handlers);
  renderWithCache(
    <MemoryRouter initialEntries={[path]}>
      <DueScreen />
    </MemoryRouter>,
  );
  return invoke;
}

const filters = (invoke: ReturnType<typeof installBridge>) => callsOf(invoke, 'due_list').map((a) => a.filter as DueFilter);
const headings = () => tableText(screen.getByTestId('due-list'))[0];

describe('DueScreen', () => {
  it('shows payments due with the customer columns and no vehicle type', async () => {
    const credit = row({ kind: 'credit_due', regNo: null, vehicle: null, dueKm: null, amountPaisa: 250000, daysLate: 0 });
    const invoke = open('/due?tab=credit_due', { due_list: () => answer([credit]) });
    await screen.findByTestId('due-row');
    expect(screen.getByRole('tab', { selected: true }).textContent).toBe('Payments due (1)');
    expect(screen.getByRole('tab', { name: 'Service due (4)' })).toBeTruthy();
    expect(screen.getByRole('tab', { name: 'Not seen lately (0)' })).toBeTruthy();
    expect(headings()).toEqual(['Customer', 'Phone', 'Last visit', 'Due', 'Owes', 'Last call', 'Call result']);
    expect(screen.queryByLabelText('Type')).toBeNull();
    const cells = tableText(screen.getByTestId('due-list'))[1];
    expect(cells[2]).toMatch(/2026|Jul/);
    expect(cells[3]).toContain('today');
    expect(cells[4]).toContain('2,500');
    expect(filters(invoke)[0]).toMatchObject({ kind: 'credit_due', vehicleType: null, dateFrom: null, q: '', area: '' });
  });

  it('keeps the chosen vehicle type for the vehicle kinds only', async () => {
    const invoke = open('/due', { due_list: () => answer([row({})]) });
    await screen.findByTestId('due-row');
    expect(headings()).toEqual(['Customer', 'Phone', 'Vehicle / item', 'Due', 'Due at km', 'Last call', 'Call result']);
    fireEvent.change(screen.getByLabelText('Type'), { target: { value: 'car' } });
    await waitFor(() => expect(filters(invoke).at(-1)?.vehicleType).toBe('car'));
    fireEvent.click(screen.getByRole('tab', { name: /Payments due/ }));
    await waitFor(() => expect(filters(invoke).at(-1)).toMatchObject({ kind: 'credit_due', vehicleType: null }));
    fireEvent.click(screen.getByRole('tab', { name: /Service due/ }));
    await waitFor(() => expect(filters(invoke).at(-1)).toMatchObject({ kind: 'service_due', vehicleType: 'car' }));
  });

  it.each([
    [3, '3 days late', true],
    [1, '1 day late', true],
    [0, 'today', false],
    [-1, 'in 1 day', false],
    [-3, 'in 3 days', false],
  ])('a row %i days late reads "%s"', async (daysLate, text, alarming) => {
    open('/due', { due_list: () => answer([row({ daysLate })]) });
    const shown = within(await screen.findByTestId('due-row')).getByText(text);
    expect(shown.closest('td')?.className.includes('text-destructive')).toBe(alarming);
  });

  it('asks again once, 250 ms after the last keystroke of a search', async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const invoke = open('/due', { due_list: () => answer([]) });
    await screen.findByText('Nobody is due. 🎉');
    const box = screen.getByRole('searchbox');
    for (const text of ['B', 'Bi', 'Bil']) {
      fireEvent.change(box, { target: { value: text } });
      await act(() => vi.advanceTimersByTimeAsync(100));
    }
    await act(() => vi.advanceTimersByTimeAsync(300));
    expect(filters(invoke).map((f) => f.q)).toEqual(['', 'Bil']);
  });

  it('records a call with its note and reloads; a refusal stays in the row', async () => {
    let fail = false;
    const invoke = open('/due', {
      due_list: () => answer([row({})]),
      record_outcome: () => {
        if (fail) throw { code: 'not_found', messageKey: 'errors.dueKind' };
        return null;
      },
    });
    const line = await screen.findByTestId('due-row');
    fireEvent.change(within(line).getByLabelText('Note'), { target: { value: 'call after 5' } });
    fireEvent.click(within(line).getByRole('button', { name: 'Not interested' }));
    await waitFor(() => expect(filters(invoke)).toHaveLength(2));
    expect(callsOf(invoke, 'record_outcome')).toEqual([{ scheduleId: 1, outcome: 'not_interested', note: 'call after 5' }]);
    expect((within(line).getByLabelText('Note') as HTMLInputElement).value).toBe('');

    fail = true;
    fireEvent.click(within(line).getByRole('button', { name: 'Called' }));
    expect(await within(line).findByText('That list does not exist.')).toBeTruthy();
  });

  it('exports the shown filter under the proposed file name', async () => {
    const invoke = open('/due', {
      due_list: () => answer([row({})]),
      shell_save_dialog: () => '/tmp/due.csv',
      export_due: () => 1,
    });
    await screen.findByTestId('due-row');
    fireEvent.click(screen.getByRole('button', { name: 'Export CSV…' }));
    expect(await screen.findByText('1 row saved to /tmp/due.csv')).toBeTruthy();
    const dialog = callsOf(invoke, 'shell_save_dialog')[0].options as { defaultPath: string };
    expect(dialog.defaultPath).toBe('due-service_due-2026-10-09.csv');
    const sent = callsOf(invoke, 'export_due')[0];
    expect(sent.headers).toEqual(['Customer', 'Phone', 'Area', 'Reg. no', 'Vehicle / item', 'Due', 'Km / amount', 'Last call']);
    expect(sent.filter).toEqual(filters(invoke).at(-1));
  });
});
