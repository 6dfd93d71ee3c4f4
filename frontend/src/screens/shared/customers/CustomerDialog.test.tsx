// @vitest-environment jsdom
import { act, cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../../i18n/i18n';
import { StatusContext } from '../../../app/StatusContext';
import type { CustomerDetail, Module } from '../../../bridge/bindings.gen';
import { callsOf, installBridge, refusal, renderWithCache, statusRecord, user, type Handlers } from '../../../testing/fakeBridge';
import { staffMember } from '../../../testing/staffMember';
import { CustomerDialog } from './CustomerDialog';
import { customerDetail, customerRow, vehicleRecord } from '../../customers/customerTestKit';

afterEach(() => {
  vi.useRealTimers();
  cleanup();
  delete window.__TDM_IPC__;
});

interface Mount {
  initial?: CustomerDetail | null;
  modules?: Module[];
  customerFields?: string[];
  handlers?: Handlers;
}

function mount({ initial = null, modules = ['vehicles'], customerFields = [], handlers = {} }: Mount = {}) {
  const invoke = installBridge({
    save_customer: (args) => customerDetail({ id: 9 }, args.input as Partial<CustomerDetail['data']>),
    customers_with_phone: () => [],
    list_staff: () => [staffMember(5, 'Aslam')],
    ...handlers,
  });
  const onClose = vi.fn();
  const onSaved = vi.fn();
  renderWithCache(
    <StatusContext.Provider value={statusRecord({ session: user(1, 'Imran Khan', 'admin'), modules, customerFields })}>
      <CustomerDialog initial={initial} onClose={onClose} onSaved={onSaved} />
    </StatusContext.Provider>,
  );
  return { invoke, onClose, onSaved };
}

const type = (id: string, text: string) => fireEvent.change(document.getElementById(id)!, { target: { value: text } });
const title = () => screen.getAllByRole('heading', { level: 2 }).map((h) => h.textContent);
const saveButton = () => screen.getByRole('button', { name: 'Save' });
const isDisabled = (el: HTMLElement) => (el as HTMLButtonElement).disabled;

describe('CustomerDialog', () => {
  // legend: modules, stays open for vehicles
  it.each<[Module[], boolean]>([
    [['vehicles'], true],
    [[], false],
  ])('with modules %j a new customer saved keeps the form open: %j', async (modules, staysOpen) => {
    const { invoke, onClose, onSaved } = mount({ modules });
    expect(document.activeElement?.id).toBe('c-phone');
    expect(title()).toEqual(['Add customer']);
    type('c-phone', '0300-1112223');
    type('c-name', 'Bilal Ahmed');
    fireEvent.click(saveButton());
    await waitFor(() => expect(onSaved).toHaveBeenCalledTimes(1));
    expect(callsOf(invoke, 'save_customer')[0]).toMatchObject({
      id: null,
      input: { name: 'Bilal Ahmed', phone: '0300-1112223', kind: 'individual', isActive: true },
    });
    expect(onClose).toHaveBeenCalledTimes(staysOpen ? 0 : 1);
    if (!staysOpen) return;
    expect(title()).toEqual(['Edit customer']);
    // The next step is the car: "Add vehicle" has the focus.
    expect(document.activeElement?.textContent).toBe('Add vehicle');
    // The second save edits the stored customer and closes.
    fireEvent.click(saveButton());
    await waitFor(() => expect(onClose).toHaveBeenCalledTimes(1));
    expect(callsOf(invoke, 'save_customer')[1]).toMatchObject({ id: 9 });
  });

  it('asks for other customers with the phone from its seventh digit after a pause, never listing the one edited', async () => {
    vi.useFakeTimers();
    const { invoke } = mount({
      initial: customerDetail({ id: 3 }, { phone: '' }),
      handlers: { customers_with_phone: () => [customerRow({ id: 8, name: 'Ali' }), customerRow({ id: 12, name: 'Ali Raza' })] },
    });
    expect(document.activeElement?.id).toBe('c-name');
    type('c-phone', '032-176');
    await act(async () => vi.advanceTimersByTimeAsync(450));
    expect(callsOf(invoke, 'customers_with_phone')).toEqual([]);
    type('c-phone', '032-1765');
    await act(async () => vi.advanceTimersByTimeAsync(250));
    expect(callsOf(invoke, 'customers_with_phone')).toEqual([]);
    await act(async () => vi.advanceTimersByTimeAsync(60));
    expect(callsOf(invoke, 'customers_with_phone')).toEqual([{ phone: '032-1765', except: 3 }]);
    await act(async () => vi.advanceTimersByTimeAsync(50));
    expect(screen.getByTestId('duplicate-phone').textContent).toContain('This number is already saved for: Ali, Ali Raza');
    // Only a hint: saving goes ahead.
    expect(isDisabled(saveButton())).toBe(false);
  });

  // legend: what the shop shows, the labels of the optional fields in order
  it.each<[string, Partial<Mount>, string[]]>([
    ['a bare profile', { modules: [] }, []],
    ['profile fields', { modules: [], customerFields: ['email', 'cnic', 'ntn', 'sales_person'] }, ['Email', 'CNIC', 'NTN', 'Sales person']],
    ['gst and credit', { modules: ['gst', 'credit'] }, ['GST no.', 'Credit limit (Rs.)']],
  ])('shows the optional fields of %s', (_, shop, labels) => {
    mount(shop);
    const optional = ['Email', 'CNIC', 'NTN', 'GST no.', 'Sales person', 'Credit limit (Rs.)'];
    const shown = [...document.querySelectorAll('form label')].map((l) => l.textContent ?? '').filter((text) => optional.includes(text));
    expect(shown).toEqual(labels);
  });

  it('always shows the tax-ID field for a company', () => {
    mount({ modules: [] });
    expect(screen.queryByLabelText('NTN')).toBeNull();
    fireEvent.change(screen.getByLabelText('Type'), { target: { value: 'company' } });
    expect(screen.getByLabelText('NTN')).toBeTruthy();
  });

  it('stores a typed percentage in basis points and resets the value when the kind changes', async () => {
    const { invoke } = mount({ modules: [] });
    type('c-name', 'Bilal');
    fireEvent.change(screen.getByLabelText('Usual discount'), { target: { value: 'percent' } });
    type('c-maxDiscountValue', '12.5');
    fireEvent.click(saveButton());
    await waitFor(() => expect(callsOf(invoke, 'save_customer')).toHaveLength(1));
    expect(callsOf(invoke, 'save_customer')[0].input).toMatchObject({ discountKind: 'percent', maxDiscountValue: 1250 });

    cleanup();
    const again = mount({ modules: [] });
    type('c-name', 'Bilal');
    fireEvent.change(screen.getByLabelText('Usual discount'), { target: { value: 'percent' } });
    type('c-maxDiscountValue', '12.5');
    fireEvent.change(screen.getByLabelText('Usual discount'), { target: { value: 'amount' } });
    fireEvent.click(saveButton());
    await waitFor(() => expect(callsOf(again.invoke, 'save_customer')).toHaveLength(1));
    expect(callsOf(again.invoke, 'save_customer')[0].input).toMatchObject({ discountKind: 'amount', maxDiscountValue: 0 });
  });

  it('says on Save what is missing, beside the field and linked to it, and clears a refusal on the next edit', async () => {
    const { invoke } = mount({ modules: ['credit'], handlers: { save_customer: () => Promise.reject(refusal('validation', 'errors.emailFormat')) } });
    const described = (id: string) => document.getElementById(document.getElementById(id)?.getAttribute('aria-describedby') ?? '')?.textContent;
    expect(isDisabled(saveButton())).toBe(false);
    fireEvent.click(saveButton());
    expect(document.activeElement?.id).toBe('c-name');
    expect(described('c-name')).toBe('Enter a name.');
    type('c-name', 'Bilal');
    type('c-creditLimitPaisa', 'lots');
    fireEvent.click(saveButton());
    expect(document.activeElement?.id).toBe('c-creditLimitPaisa');
    expect(described('c-name')).toBeUndefined();
    expect(described('c-creditLimitPaisa')).toBe('Type an amount of zero or more, like 1500 or 1500.50.');
    expect(callsOf(invoke, 'save_customer')).toEqual([]);
    type('c-creditLimitPaisa', '5000');
    fireEvent.click(saveButton());
    expect((await screen.findByRole('alert')).textContent).toContain('That email address does not look right.');
    expect((document.getElementById('c-name') as HTMLInputElement).value).toBe('Bilal');
    type('c-city', 'Lahore');
    expect(screen.queryByRole('alert')).toBeNull();
  });

  // legend: stored customer, the footer button's name
  it.each([
    [false, 'Cancel'],
    [true, 'Done'],
  ])('names its footer button apart from the dialog’s Close (stored %s: %s)', (stored, name) => {
    const { onClose } = mount({ initial: stored ? customerDetail({ id: 3 }) : null });
    expect(screen.getAllByRole('button', { name: 'Close' })).toHaveLength(1);
    fireEvent.click(screen.getByRole('button', { name }));
    expect(onClose).toHaveBeenCalledOnce();
  });
});

describe('VehicleDialog inside the customer form', () => {
  const owner = (vehicles = [vehicleRecord(4, { lastOdometerKm: 42000 }, { nextDueKm: 47000 })]) => customerDetail({ id: 3, vehicles });

  it('lists the vehicles, and adds one with whole numbers read as typed and the next due worked out', async () => {
    const { invoke, onSaved } = mount({
      initial: owner(),
      handlers: { save_vehicle: () => owner([vehicleRecord(4), vehicleRecord(6, { regNo: 'LEB-9' })]) },
    });
    expect(within(screen.getByTestId('customer-vehicles')).getByText('LEA-1234').closest('button')?.textContent).toContain(
      'LEA-1234Toyota CorollaNext due at 47,000 km',
    );
    fireEvent.click(screen.getByRole('button', { name: 'Add vehicle' }));
    const dialog = await screen.findByTestId('vehicle-dialog');
    expect(document.activeElement?.id).toBe('v-reg');
    const save = within(dialog).getByRole('button', { name: 'Save' });
    expect(isDisabled(save)).toBe(true);
    // Off, and saying why.
    expect(document.getElementById(save.getAttribute('aria-describedby') ?? '')?.textContent).toBe('Enter the registration number.');
    type('v-reg', 'leb-9');
    expect(save.getAttribute('aria-describedby')).toBeNull();
    type('v-year', 'new');
    type('v-odo', '42,000');
    fireEvent.click(within(dialog).getByRole('button', { name: '5k' }));
    expect(within(dialog).getByRole('button', { name: '5k' }).getAttribute('aria-pressed')).toBe('true');
    expect(within(dialog).getByRole('button', { name: '3k' }).getAttribute('aria-pressed')).toBe('false');
    expect(within(dialog).getByTestId('next-due').textContent).toContain('Next due at 47,000 km');
    fireEvent.click(save);
    await waitFor(() => expect(screen.queryByTestId('vehicle-dialog')).toBeNull());
    expect(callsOf(invoke, 'save_vehicle')[0]).toEqual({
      id: null,
      input: {
        customerId: 3,
        regNo: 'leb-9',
        vehicleType: 'car',
        make: '',
        model: '',
        modelYear: 0,
        color: '',
        lastOdometerKm: 42000,
        intervalKm: 5000,
        notes: '',
        isActive: true,
      },
    });
    expect(onSaved).toHaveBeenCalledWith(expect.objectContaining({ id: 3 }));
    expect(screen.getByTestId('customer-vehicles').textContent).toContain('LEB-9');
  });

  it('sends an emptied year as null and shows the refusal of the command', async () => {
    const { invoke } = mount({
      initial: owner([vehicleRecord(4, { modelYear: 2019 })]),
      handlers: { save_vehicle: () => Promise.reject(refusal('validation', 'errors.mileage')) },
    });
    fireEvent.click(within(screen.getByTestId('customer-vehicles')).getByText('LEA-1234'));
    const dialog = await screen.findByTestId('vehicle-dialog');
    expect(within(dialog).getByRole('heading').textContent).toContain('Edit vehicle');
    type('v-year', ' ');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    expect((await within(dialog).findByRole('alert')).textContent).toContain('Check the odometer and the km interval.');
    expect(callsOf(invoke, 'save_vehicle')[0]).toMatchObject({ id: 4, input: { modelYear: null, regNo: 'LEA-1234' } });
  });

  it('removes a vehicle only with a reason, and the list no longer shows it', async () => {
    const { invoke, onSaved } = mount({ initial: owner(), handlers: { delete_vehicle: () => owner([]) } });
    fireEvent.click(within(screen.getByTestId('customer-vehicles')).getByText('LEA-1234'));
    fireEvent.click(within(await screen.findByTestId('vehicle-dialog')).getByRole('button', { name: 'Delete' }));
    await screen.findByRole('heading', { name: 'Remove LEA-1234?' });
    const confirm = screen.getByRole('button', { name: 'Delete vehicle' });
    fireEvent.change(screen.getByLabelText('Reason'), { target: { value: ' so' } });
    expect(isDisabled(confirm)).toBe(true);
    fireEvent.change(screen.getByLabelText('Reason'), { target: { value: 'sold it' } });
    fireEvent.click(confirm);
    await waitFor(() => expect(screen.queryByTestId('vehicle-dialog')).toBeNull());
    expect(callsOf(invoke, 'delete_vehicle')).toEqual([{ id: 4, reason: 'sold it' }]);
    expect(onSaved).toHaveBeenCalledTimes(1);
    expect(screen.getByTestId('customer-vehicles').textContent).not.toContain('LEA-1234');
  });
});
