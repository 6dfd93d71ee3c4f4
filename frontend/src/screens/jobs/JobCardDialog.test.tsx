// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useLocation } from 'react-router-dom';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import { StatusContext } from '../../app/StatusContext';
import type { JobCardInput, JobCardView, Vehicle } from '../../bridge/bindings.gen';
import { PrintContext, type PrintFunction } from '../../print/PrintContext';
import { callsOf, installBridge, refusal, renderWithCache, statusRecord, type Handlers } from '../../testing/fakeBridge';
import { posContextRecord } from '../../testing/posContext';
import { shopView } from '../../testing/printSettings';
import { productRow } from '../../testing/productRow';
import { JobCardDialog } from './JobCardDialog';
import type { JobCardStart } from './jobCardForm';
import { jobView, staffMember, vehicle, visit } from './jobTestKit';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const pads = productRow({ variantId: 21, name: 'Brake pads', code: 'BP1', retailPricePaisa: 350_000, rackLocation: 'B2' });
const washing = productRow({ variantId: 22, name: 'Washing', code: 'WSH', kind: 'service' });

/** The native side's answer to a save: the stored card, numbered, with its own figures. */
function stored(input: JobCardInput, over: Partial<JobCardView> = {}): JobCardView {
  return jobView({
    ...input,
    parts: input.parts.map((p) => ({ ...p, name: 'Brake pads', code: 'BP1', rackLocation: 'B2', totalPaisa: 1, stockMilli: 0 })),
    labour: input.labour.map((l) => ({ ...l, mechanic: null })),
    partsPaisa: 111_100,
    labourPaisa: 22_200,
    estimatePaisa: 133_300,
    ...over,
  });
}

function Address() {
  const { pathname, search } = useLocation();
  return <p data-testid="address">{pathname + search}</p>;
}

interface MountOptions {
  start?: JobCardStart;
  vehicles?: Vehicle[];
  handlers?: Handlers;
}

function mountDialog({ start = { id: null, customerId: 3, vehicleId: 0 }, vehicles = [vehicle(4, 'LEA-1234')], handlers = {} }: MountOptions = {}) {
  const invoke = installBridge({
    visit_summary: () => visit(vehicles),
    pos_context: () => posContextRecord({ staff: [staffMember(5, 'Aslam'), staffMember(6, 'Gone', false), staffMember(8, 'Bilal')] }),
    shop_profile: () => shopView(),
    save_job_card: (args) => stored(args.input as JobCardInput),
    set_job_estimate: (args) => jobView({ estimateStatus: args.status as string }),
    set_job_status: (args) => jobView({ status: args.status as string }),
    cancel_job_card: () => jobView({ status: 'cancelled' }),
    get_job_card: () => jobView(),
    search_products: () => ({ rows: [pads, washing], total: 2 }),
    ...handlers,
  });
  const print = vi.fn<PrintFunction>(() => Promise.resolve());
  const onClose = vi.fn();
  renderWithCache(
    <StatusContext.Provider value={statusRecord({ modules: ['vehicles', 'job_cards'] })}>
      <PrintContext.Provider value={print}>
        <MemoryRouter initialEntries={['/job-cards']}>
          <Routes>
            <Route path="/job-cards" element={<JobCardDialog start={start} onClose={onClose} />} />
            <Route path="/pos" element={<Address />} />
          </Routes>
        </MemoryRouter>
      </PrintContext.Provider>
    </StatusContext.Provider>,
  );
  return { invoke, print, onClose };
}

const dialog = () => screen.getByTestId('job-dialog');
const title = () => within(dialog()).getByRole('heading', { level: 2 }).textContent;
function button(name: string): HTMLButtonElement {
  const found = buttonTexts().find(([text]) => text === name);
  if (!found) throw new Error(`no button "${name}"`);
  return found[1];
}
/** The dialog's buttons by their visible text (key hints left out); role queries are slow on a form this size. */
const buttonTexts = () => [...dialog().querySelectorAll('button')].map((b) => [b.textContent?.replace(/Ctrl\+[SI]$/, '') ?? '', b] as const);
const actionNames = () =>
  buttonTexts()
    .map(([name]) => name)
    .filter((name) => name && !name.includes(':') && name !== 'Close' && !name.startsWith('Add labour'));
const savedInputs = (invoke: ReturnType<typeof installBridge>) => callsOf(invoke, 'save_job_card').map((a) => a.input as JobCardInput);

async function addPart(code: string) {
  const box = within(dialog()).getByTestId('item-search');
  fireEvent.change(box, { target: { value: code } });
  fireEvent.keyDown(box, { key: 'Enter' });
  await act(async () => undefined);
}

describe('JobCardDialog: a new card', () => {
  it('takes the only vehicle of the customer and is saved at once, then shows the number and native totals', async () => {
    const { invoke } = mountDialog();
    expect(title()).toBe('New job');
    const select = within(dialog()).getByRole('combobox', { name: 'Vehicle' }) as HTMLSelectElement;
    await waitFor(() => expect(select.value).toBe('4'));
    expect(within(dialog()).queryByTestId('job-totals')).toBeNull();
    fireEvent.click(button('Save'));
    await waitFor(() => expect(title()).toBe('Job card JC-2610-00007'));
    expect(callsOf(invoke, 'save_job_card')).toEqual([
      { id: null, input: expect.objectContaining({ customerId: 3, vehicleId: 4, fuelLevel: '1/2' }) },
    ]);
    expect(screen.getByTestId('job-totals').textContent).toBe('Parts: Rs. 1,111Labour: Rs. 222Estimate: Rs. 1,333');
    expect(screen.getByRole('dialog').getAttribute('aria-describedby')).toBeTruthy();
    expect(document.getElementById(screen.getByRole('dialog').getAttribute('aria-describedby')!)?.textContent).toBe(
      'Sana Malik · 0321-7654321 · Open · No estimate',
    );
  });

  it('keeps Save, prints and billing off until one of two vehicles is chosen, and "—" stays a choice', async () => {
    mountDialog({ vehicles: [vehicle(4, 'LEA-1234'), vehicle(5, 'LEB-5678', 'Honda', '')] });
    const select = within(dialog()).getByRole('combobox', { name: 'Vehicle' }) as HTMLSelectElement;
    await within(dialog()).findByRole('option', { name: 'LEB-5678 · Honda' });
    expect([button('Save'), button('Print job card'), button('Print estimate'), button('Make bill')].map((b) => b.disabled)).toEqual([
      true,
      true,
      true,
      true,
    ]);
    fireEvent.change(select, { target: { value: '5' } });
    expect([button('Save').disabled, button('Print job card').disabled]).toEqual([false, false]);
    fireEvent.change(select, { target: { value: '' } });
    expect(button('Save').disabled).toBe(true);
  });

  it('saves a new card before printing its estimate on A4, and the title takes the number', async () => {
    const { invoke, print } = mountDialog();
    await waitFor(() => expect(button('Print estimate').disabled).toBe(false));
    fireEvent.click(button('Print estimate'));
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    expect(callsOf(invoke, 'save_job_card').length).toBe(1);
    const [layout, size] = print.mock.calls[0];
    expect(size).toBe('a4');
    expect(layout).toMatchObject({ props: { estimate: true, job: { jobNo: 'JC-2610-00007' }, shop: shopView() } });
    expect(title()).toBe('Job card JC-2610-00007');
  });

  it('moves a check through ok, needs attention and N/A on each click', async () => {
    mountDialog();
    const lights = () => within(dialog()).getByText(/^Lights/).parentElement as HTMLButtonElement;
    expect(lights().title).toBe('Click to change');
    const states = [lights().textContent];
    for (let i = 0; i < 3; i += 1) {
      fireEvent.click(lights());
      states.push(lights().textContent);
    }
    expect(states).toEqual(['Lights: OK', 'Lights: Needs attention', 'Lights: N/A', 'Lights: OK']);
  });

  it('sends the typed form field by field, with the card mechanic on new labour', async () => {
    const { invoke } = mountDialog();
    await waitFor(() => expect(button('Save').disabled).toBe(false));
    const d = within(dialog());
    fireEvent.change(d.getByLabelText('Odometer (km)'), { target: { value: '45210' } });
    fireEvent.change(d.getByLabelText('Fuel'), { target: { value: '3/4' } });
    fireEvent.change(d.getByLabelText('Promised for'), { target: { value: '09-10-2026' } });
    // The hour in the shop's 24-hour format, not the browser's own time box.
    const time = d.getByLabelText('Promised time') as HTMLInputElement;
    expect([time.type, time.placeholder]).toEqual(['text', 'HH:MM']);
    fireEvent.change(time, { target: { value: '2:30 PM' } });
    fireEvent.blur(time);
    expect(time.getAttribute('aria-invalid')).toBe('true');
    expect(document.getElementById(time.getAttribute('aria-describedby')!)?.textContent).toBe('Not a time. Type it as HH:MM, from 00:00 to 23:59.');
    fireEvent.change(time, { target: { value: '1430' } });
    fireEvent.blur(time);
    expect([time.value, time.getAttribute('aria-invalid')]).toEqual(['14:30', null]);
    fireEvent.change(d.getByLabelText("Customer's complaints"), { target: { value: 'Squeal' } });
    fireEvent.change(d.getByLabelText('Bay'), { target: { value: '3x' } });
    fireEvent.change(d.getByLabelText('Notes'), { target: { value: 'Keys in box' } });
    const mechanic = d.getByLabelText('Mechanic', { selector: '#job-mechanic' }) as HTMLSelectElement;
    expect([...mechanic.options].map((o) => o.text)).toEqual(['—', 'Aslam', 'Bilal']);
    fireEvent.change(mechanic, { target: { value: '8' } });
    fireEvent.click(d.getByText(/^Lights/).parentElement!);

    fireEvent.click(d.getByTestId('add-job-labour'));
    fireEvent.change(d.getByLabelText('Labour (what was done)'), { target: { value: 'Fit pads' } });
    fireEvent.change(d.getByLabelText('Hours'), { target: { value: '1.5' } });
    fireEvent.change(d.getByLabelText('Labour amount'), { target: { value: '800' } });
    fireEvent.keyDown(window, { key: 's', ctrlKey: true });
    await waitFor(() => expect(savedInputs(invoke).length).toBe(1));
    const input = savedInputs(invoke)[0];
    expect(input).toMatchObject({
      odometerKm: 45210,
      fuelLevel: '3/4',
      promisedAt: '2026-10-09T14:30',
      complaints: 'Squeal',
      bay: null,
      notes: 'Keys in box',
      mechanicStaffId: 8,
      labour: [{ description: 'Fit pads', mechanicStaffId: 8, hoursMilli: 1500, amountPaisa: 80_000 }],
    });
    expect(input.checklist.find((c) => c.name === 'Lights')?.state).toBe('attention');
  });
});

describe('JobCardDialog: parts and labour lines', () => {
  it('adds stocked parts only, each as its own line at its price, and keeps the last valid quantity', async () => {
    const { invoke } = mountDialog();
    await waitFor(() => expect(button('Save').disabled).toBe(false));
    await addPart('WSH');
    expect(within(dialog()).queryByTestId('job-parts')).toBeNull();
    await addPart('BP1');
    await addPart('2*BP1');
    const table = await within(dialog()).findByTestId('job-parts');
    expect(
      (within(table).getAllByRole('row') as HTMLTableRowElement[]).slice(1).map((r) => r.cells[0].textContent + '|' + r.cells[1].textContent),
    ).toEqual(['Brake pads BP1|B2', 'Brake pads BP1|B2']);
    const qty = within(table).getByRole('textbox', { name: 'Qty 1' }) as HTMLInputElement;
    expect([qty.value, (within(table).getByRole('textbox', { name: 'Qty 2' }) as HTMLInputElement).value]).toEqual(['1', '2']);
    for (const typed of ['1.25', '0', 'abc', '']) fireEvent.change(qty, { target: { value: typed } });
    expect(qty.value).toBe('');
    fireEvent.keyDown(window, { key: 'S', ctrlKey: true });
    await waitFor(() => expect(savedInputs(invoke).length).toBe(1));
    expect(savedInputs(invoke)[0].parts).toEqual([
      { variantId: 21, qtyMilli: 1250, pricePaisa: 350_000, notes: '' },
      { variantId: 21, qtyMilli: 2000, pricePaisa: 350_000, notes: '' },
    ]);
  });

  it('turns "Make bill" off once the last part and labour line are removed', async () => {
    mountDialog();
    await waitFor(() => expect(button('Save').disabled).toBe(false));
    expect(button('Make bill').disabled).toBe(true);
    await addPart('BP1');
    fireEvent.click(within(dialog()).getByTestId('add-job-labour'));
    expect(button('Make bill').disabled).toBe(false);
    fireEvent.click(within(screen.getByTestId('job-parts')).getByRole('button', { name: 'Remove line 1' }));
    expect(button('Make bill').disabled).toBe(false);
    fireEvent.click(within(dialog()).getByRole('button', { name: 'Remove line 1' }));
    expect(button('Make bill').disabled).toBe(true);
  });

  it('shows the right line after one above it is removed', async () => {
    mountDialog({ start: { id: 7 }, handlers: { get_job_card: () => jobView({ labour: [jobLabourOf('A', 1000), jobLabourOf('B', 2500)] }) } });
    await waitFor(() => expect(title()).toBe('Job card JC-2610-00007'));
    const hours = () =>
      within(dialog())
        .getAllByRole('textbox', { name: 'Hours' })
        .map((b) => (b as HTMLInputElement).value);
    expect(hours()).toEqual(['1', '2.5']);
    fireEvent.click(within(dialog()).getAllByRole('button', { name: 'Remove line 1' }).at(-1)!);
    expect(hours()).toEqual(['2.5']);
  });
});

function jobLabourOf(description: string, hoursMilli: number) {
  return { description, mechanicStaffId: null, mechanic: null, hoursMilli, amountPaisa: 0 };
}

describe('JobCardDialog: moving a saved card along', () => {
  it.each([
    ['none', 'open', ['Customer approved', 'Estimate given', 'Start work', 'Ready for pickup']],
    ['pending', 'open', ['Customer approved', 'Customer declined', 'Start work', 'Ready for pickup']],
    ['approved', 'in_progress', ['Customer declined', 'Ready for pickup']],
    ['rejected', 'ready', ['Customer approved']],
  ])('offers for estimate %s and status %s the buttons %j', async (estimateStatus, status, steps) => {
    mountDialog({ start: { id: 7 }, handlers: { get_job_card: () => jobView({ estimateStatus, status }) } });
    await waitFor(() => expect(title()).toBe('Job card JC-2610-00007'));
    expect(actionNames()).toEqual(['Save', ...steps, 'Print job card', 'Print estimate', 'Cancel job', 'Make bill']);
  });

  it('runs a step on the stored card, saving unsaved edits first, and shows the answer', async () => {
    const { invoke } = mountDialog({ start: { id: 7 } });
    await waitFor(() => expect(title()).toBe('Job card JC-2610-00007'));
    fireEvent.click(button('Customer approved'));
    await waitFor(() => expect(actionNames()).toContain('Customer declined'));
    expect(callsOf(invoke, 'save_job_card')).toEqual([]);
    expect(callsOf(invoke, 'set_job_estimate')).toEqual([{ id: 7, status: 'approved' }]);

    fireEvent.change(within(dialog()).getByLabelText('Notes'), { target: { value: 'Call first' } });
    expect(screen.getByTestId('job-totals').textContent).toContain('Not saved yet');
    fireEvent.click(button('Start work'));
    await waitFor(() => expect(callsOf(invoke, 'set_job_status')).toEqual([{ id: 7, status: 'in_progress' }]));
    expect(savedInputs(invoke).map((i) => i.notes)).toEqual(['Call first']);
    const order = invoke.mock.calls.map(([name]) => name).filter((n) => n === 'save_job_card' || n === 'set_job_status');
    expect(order).toEqual(['save_job_card', 'set_job_status']);
    expect(screen.getByTestId('job-totals').textContent).not.toContain('Not saved yet');
  });

  it('shows a refusal and stays open with the edits', async () => {
    const { onClose } = mountDialog({
      handlers: {
        save_job_card: () => {
          throw refusal('invalid', 'errors.jobCard');
        },
      },
    });
    await waitFor(() => expect(button('Save').disabled).toBe(false));
    fireEvent.click(button('Save'));
    expect((await within(dialog()).findByRole('alert')).textContent).toBe(
      'Check the job card: the parts (stocked items, quantity above zero), checklist, bay and odometer.',
    );
    expect(title()).toBe('New job');
    expect(onClose).not.toHaveBeenCalled();
  });

  it.each([
    ['the button', () => fireEvent.click(button('Make bill'))],
    ['Ctrl+I', () => fireEvent.keyDown(window, { key: 'i', ctrlKey: true })],
  ])('hands the card to the counter with %s, after saving it', async (_, makeBill) => {
    const { invoke, onClose } = mountDialog();
    await waitFor(() => expect(button('Save').disabled).toBe(false));
    fireEvent.click(within(dialog()).getByTestId('add-job-labour'));
    makeBill();
    expect(await screen.findByTestId('address')).toHaveProperty('textContent', '/pos?job=7');
    expect(onClose).toHaveBeenCalled();
    expect(callsOf(invoke, 'save_job_card').length).toBe(1);
  });

  it('cancels with a reason, without saving the edits, and the card turns read-only', async () => {
    const { invoke } = mountDialog({ start: { id: 7 } });
    await waitFor(() => expect(title()).toBe('Job card JC-2610-00007'));
    fireEvent.change(within(dialog()).getByLabelText('Notes'), { target: { value: 'never sent' } });
    fireEvent.click(button('Cancel job'));
    const reason = await screen.findByRole('dialog', { name: 'Cancel job JC-2610-00007' });
    fireEvent.change(within(reason).getByRole('textbox'), { target: { value: '  customer left  ' } });
    fireEvent.click(within(reason).getByRole('button', { name: 'Cancel job' }));
    await waitFor(() => expect(callsOf(invoke, 'cancel_job_card')).toEqual([{ id: 7, reason: 'customer left' }]));
    await waitFor(() => expect(screen.queryByRole('dialog', { name: 'Cancel job JC-2610-00007' })).toBeNull());
    expect(callsOf(invoke, 'save_job_card')).toEqual([]);
    expect(actionNames()).toEqual(['Print job card']);
  });
});

describe('JobCardDialog: a closed card', () => {
  it.each(['delivered', 'cancelled'])('shows a %s card read-only with only "Print job card", and Ctrl+S does nothing', async (status) => {
    const { invoke, print } = mountDialog({
      start: { id: 7 },
      handlers: { get_job_card: () => jobView({ status, invoiceNo: status === 'delivered' ? 'INV-00012' : null }) },
    });
    await waitFor(() => expect(title()).toBe('Job card JC-2610-00007'));
    expect(dialog().querySelector('fieldset')?.disabled).toBe(true);
    expect(within(dialog()).queryByTestId('item-search')).toBeNull();
    expect(actionNames()).toEqual(['Print job card']);
    fireEvent.keyDown(window, { key: 's', ctrlKey: true });
    fireEvent.keyDown(window, { key: 'i', ctrlKey: true });
    fireEvent.click(button('Print job card'));
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    expect(print.mock.calls[0][0]).toMatchObject({ props: { estimate: false } });
    expect(callsOf(invoke, 'save_job_card')).toEqual([]);
    expect(screen.queryByTestId('address')).toBeNull();
  });

  it('shows a load failure in place of the form', async () => {
    mountDialog({
      start: { id: 9 },
      handlers: {
        get_job_card: () => {
          throw refusal('not_found', 'errors.notFound');
        },
      },
    });
    expect(await within(dialog()).findByRole('alert')).toBeTruthy();
    expect(dialog().querySelector('fieldset')).toBeNull();
  });
});
