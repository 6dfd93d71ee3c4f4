// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import { StatusContext } from '../../app/StatusContext';
import type { JobRow } from '../../bridge/bindings.gen';
import { PrintContext } from '../../print/PrintContext';
import { callsOf, installBridge, refusal, renderWithCache, statusRecord, user, type Handlers } from '../../testing/fakeBridge';
import { posContextRecord } from '../../testing/posContext';
import type { CustomerPickerProps } from '../shared/CustomerPickerSlot';
import { JobBoardPage } from './JobBoardPage';
import { jobRow, vehicle, visit } from './jobTestKit';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

/** Stands in for the customer search: its buttons make the choices the real one makes. */
function FakePicker({ onPick, onWalkin, onClose }: CustomerPickerProps) {
  return (
    <div role="dialog" aria-label="Find customer">
      <button onClick={() => onPick(3, null)}>Sana without a vehicle</button>
      <button onClick={() => onPick(3, 4)}>Sana with LEA-1234</button>
      <button onClick={onWalkin}>Walk-in</button>
      <button onClick={onClose}>Close picker</button>
    </div>
  );
}

function mountBoard({ rows = [] as JobRow[], role = 'admin' as 'admin' | 'cashier', handlers = {} as Handlers } = {}) {
  const invoke = installBridge({
    job_board: () => rows,
    labour_commission: () => 1250,
    set_labour_commission: (args) => args.bp,
    visit_summary: () => visit([]),
    pos_context: () => posContextRecord(),
    ...handlers,
  });
  renderWithCache(
    <StatusContext.Provider value={statusRecord({ session: user(1, 'Imran Khan', role), modules: ['vehicles', 'job_cards'] })}>
      <PrintContext.Provider value={vi.fn()}>
        <MemoryRouter>
          <JobBoardPage customerPicker={FakePicker} />
        </MemoryRouter>
      </PrintContext.Provider>
    </StatusContext.Provider>,
  );
  return invoke;
}

const tileTexts = (column: string) =>
  within(screen.getByTestId(`column-${column}`))
    .queryAllByTestId('job-tile')
    .map((tile) => tile.textContent);

describe('JobBoardPage', () => {
  it('puts the cards in four labelled columns with their counts, in the order received', async () => {
    mountBoard({
      rows: [
        jobRow({ id: 1, regNo: 'AAA-1', status: 'ready' }),
        jobRow({ id: 2, regNo: 'BBB-2', status: 'open' }),
        jobRow({ id: 3, regNo: 'CCC-3', status: 'open' }),
        jobRow({ id: 4, regNo: 'DDD-4', status: 'delivered', invoiceNo: 'INV-00012' }),
        jobRow({ id: 5, regNo: 'EEE-5', status: 'cancelled' }),
      ],
    });
    await screen.findAllByTestId('job-tile');
    const headings = screen.getAllByRole('region').map((section) => [section.getAttribute('aria-label'), section.querySelector('h2')?.textContent]);
    expect(headings).toEqual([
      ['Open', 'Open2'],
      ['In progress', 'In progress0'],
      ['Ready', 'Ready1'],
      ['Done today', 'Done today2'],
    ]);
    expect(tileTexts('open').map((text) => text?.slice(0, 5))).toEqual(['BBB-2', 'CCC-3']);
    expect(tileTexts('done').map((text) => text?.slice(0, 5))).toEqual(['DDD-4', 'EEE-5']);
  });

  it.each([
    [
      'a delivered card with its bill',
      { status: 'delivered', invoiceNo: 'INV-00012', estimateStatus: 'approved' },
      'LEA-1234JC-2610-00007Toyota Corolla · Sana MalikApprovedRs. 3,800Billed INV-00012',
    ],
    [
      'a cancelled card never billed',
      { status: 'cancelled', estimateStatus: 'rejected' },
      'LEA-1234JC-2610-00007Toyota Corolla · Sana MalikRejectedRs. 3,800Cancelled',
    ],
    [
      'mechanic, bay and a promised time',
      { mechanic: 'Aslam', bay: 3, promisedAt: '2026-10-09T14:30', estimateStatus: 'pending' },
      'LEA-1234JC-2610-00007Toyota Corolla · Sana MalikAslam · Bay 3 · Promised 09-10-2026 14:30Estimate sentRs. 3,800',
    ],
    ['a bare promised date', { promisedAt: '2026-10-09' }, 'LEA-1234JC-2610-00007Toyota Corolla · Sana MalikPromised 09-10-2026No estimateRs. 3,800'],
  ])('shows on a tile %s', async (_, over, text) => {
    mountBoard({ rows: [jobRow(over)] });
    expect((await screen.findByTestId('job-tile')).textContent).toBe(text);
  });

  it('tints the estimate chip green when approved and red when rejected', async () => {
    mountBoard({ rows: [jobRow({ id: 1, estimateStatus: 'approved' }), jobRow({ id: 2, estimateStatus: 'rejected' })] });
    await screen.findAllByTestId('job-tile');
    expect(screen.getByText('Approved').className).toContain('text-success');
    expect(screen.getByText('Rejected').className).toContain('text-destructive');
  });

  it('asks again with the trimmed search once typing pauses, and shows a load failure', async () => {
    const invoke = mountBoard({
      handlers: {
        job_board: (args) => {
          if (args.q === 'nothing') throw refusal('module_off', 'errors.moduleOff');
          return [];
        },
      },
    });
    await waitFor(() => expect(callsOf(invoke, 'job_board')).toEqual([{ q: '' }]));
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: '  lea ' } });
    await waitFor(() => expect(callsOf(invoke, 'job_board')).toEqual([{ q: '' }, { q: 'lea' }]));
    fireEvent.change(screen.getByRole('searchbox'), { target: { value: 'nothing' } });
    expect((await screen.findByRole('alert')).textContent).toBe('This feature is switched off for your shop (Settings → Business profile).');
  });

  it('opens the customer search with "n" unless the user is typing, and "New job" too', async () => {
    mountBoard();
    const search = screen.getByRole('searchbox');
    search.focus();
    expect(fireEvent.keyDown(search, { key: 'n' })).toBe(true);
    expect(screen.queryByRole('dialog')).toBeNull();

    expect(fireEvent.keyDown(document.body, { key: 'N' })).toBe(false);
    expect(screen.getByRole('dialog', { name: 'Find customer' })).toBeTruthy();
    fireEvent.click(screen.getByText('Close picker'));
    expect(screen.queryByRole('dialog')).toBeNull();

    fireEvent.click(screen.getByTestId('new-job'));
    fireEvent.click(screen.getByText('Walk-in'));
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it.each([
    ['without a vehicle', 'Sana without a vehicle', ''],
    ['with the vehicle found', 'Sana with LEA-1234', '4'],
  ])('starts a new job card for the customer chosen %s', async (_, choice, vehicleValue) => {
    const invoke = mountBoard({
      handlers: { visit_summary: () => visit([vehicle(4, 'LEA-1234'), vehicle(5, 'LEB-5678')]) },
    });
    fireEvent.click(screen.getByTestId('new-job'));
    fireEvent.click(screen.getByText(choice));
    const dialog = await screen.findByTestId('job-dialog');
    expect(within(dialog).getByRole('heading', { level: 2 }).textContent).toBe('New job');
    await waitFor(() => expect(callsOf(invoke, 'visit_summary')).toEqual([{ customerId: 3, vehicleId: null }]));
    await within(dialog).findByRole('option', { name: 'LEB-5678 · Toyota · Corolla' });
    expect((within(dialog).getByRole('combobox', { name: 'Vehicle' }) as HTMLSelectElement).value).toBe(vehicleValue);
  });

  // The board reloads after a card is stored (the write table), not because a dialog closed.
  it('closing a card that was only looked at does not fetch the board again', async () => {
    const invoke = mountBoard({ rows: [jobRow()], handlers: { get_job_card: () => new Promise(() => undefined) } });
    fireEvent.click(await screen.findByTestId('job-tile'));
    expect(callsOf(invoke, 'get_job_card')).toEqual([{ id: 7 }]);
    const before = callsOf(invoke, 'job_board').length;
    fireEvent.keyDown(await screen.findByTestId('job-dialog'), { key: 'Escape' });
    await waitFor(() => expect(screen.queryByTestId('job-dialog')).toBeNull());
    expect(callsOf(invoke, 'job_board').length).toBe(before);
  });
});

describe('LabourCommissionField', () => {
  const box = () => screen.getByRole('textbox', { name: 'Mechanic commission on labour' }) as HTMLInputElement;

  it('is shown to admins only', async () => {
    const invoke = mountBoard({ role: 'cashier' });
    await waitFor(() => expect(callsOf(invoke, 'job_board').length).toBe(1));
    expect(screen.queryByText('Mechanic commission on labour')).toBeNull();
    expect(callsOf(invoke, 'labour_commission')).toEqual([]);
  });

  it.each([
    ['12.345', 'blur', [1235]],
    ['7', 'Enter', [700]],
    ['', 'blur', [0]],
    ['150', 'blur', []],
    ['abc', 'Enter', []],
  ])('commits "%s" on %s as %j basis points', async (typed, how, sent) => {
    const invoke = mountBoard();
    await waitFor(() => expect(box().value).toBe('12.5'));
    fireEvent.change(box(), { target: { value: typed } });
    if (how === 'blur') fireEvent.blur(box());
    else fireEvent.keyDown(box(), { key: 'Enter' });
    await act(async () => undefined);
    expect(callsOf(invoke, 'set_labour_commission').map((a) => a.bp)).toEqual(sent);
    if (sent.length === 0) expect(box().value).toBe(typed);
  });

  it('shows the stored value again after a save, and a refusal in red after the "%"', async () => {
    let stored = 1250;
    const invoke = mountBoard({
      handlers: {
        labour_commission: () => stored,
        set_labour_commission: (args) => {
          if (args.bp === 0) throw refusal('invalid', 'errors.commission');
          stored = args.bp as number;
          return stored;
        },
      },
    });
    await waitFor(() => expect(box().value).toBe('12.5'));
    fireEvent.change(box(), { target: { value: '10.00' } });
    fireEvent.blur(box());
    await waitFor(() => expect(box().value).toBe('10'));
    expect(callsOf(invoke, 'labour_commission').length).toBe(2);

    fireEvent.change(box(), { target: { value: '0' } });
    fireEvent.blur(box());
    const refusalText = await screen.findByText('The commission is not valid.');
    expect(refusalText.className).toContain('text-destructive');
    expect(refusalText.previousElementSibling?.textContent).toBe('%');
    expect(box().value).toBe('0');
  });
});
