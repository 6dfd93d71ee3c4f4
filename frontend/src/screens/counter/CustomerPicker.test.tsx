// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import { StatusContext } from '../../app/StatusContext';
import type { CustomerDetail, CustomerRow, Vehicle, VehicleLookup } from '../../bridge/bindings.gen';
import { callsOf, installBridge, refusal, renderWithCache, statusRecord, type Handlers } from '../../testing/fakeBridge';
import { CustomerPicker } from './CustomerPicker';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

function row(id: number, name: string, over: Partial<CustomerRow> = {}): CustomerRow {
  return {
    id,
    kind: 'individual',
    name,
    companyName: '',
    phone: '',
    area: '',
    city: '',
    balancePaisa: 0,
    lastVisitDate: null,
    vehicles: [],
    salesPerson: null,
    isActive: true,
    ...over,
  };
}

function vehicle(id: number, customerId: number, regNo: string): Vehicle {
  return {
    id,
    data: {
      customerId,
      regNo,
      vehicleType: 'car',
      make: 'Toyota',
      model: 'Corolla',
      modelYear: null,
      color: '',
      lastOdometerKm: null,
      intervalKm: null,
      notes: '',
      isActive: true,
    },
    dailyKm: null,
    nextDueKm: null,
    expectedVisitDate: null,
    lastVisitDate: null,
  };
}

function detail(id: number, name: string, vehicles: Vehicle[] = []): CustomerDetail {
  const { kind, phone } = row(id, name);
  return {
    id,
    data: {
      kind,
      name,
      companyName: '',
      phone,
      phone2: '',
      email: '',
      address: '',
      area: '',
      city: '',
      cnic: '',
      ntn: '',
      gstNumber: '',
      salesPersonId: null,
      discountKind: 'none',
      maxDiscountValue: 0,
      creditLimitPaisa: null,
      notes: '',
      isActive: true,
    },
    balancePaisa: 0,
    firstVisitDate: null,
    lastVisitDate: null,
    vehicles,
    createdAt: '2026-10-09T08:15:00.000Z',
  };
}

const ali = row(7, 'Ali Raza', { phone: '0300 1234567', vehicles: ['LEA-1234', 'LEB-99'], companyName: 'Raza Traders' });
const bilal = row(8, 'Bilal Khan');
const sara = row(9, 'Sara Ahmed');
const aliCar: VehicleLookup = { vehicle: vehicle(31, 7, 'LEA-1234'), ownerName: 'Ali Raza' };
const page = (rows: CustomerRow[]) => ({ rows, total: rows.length });

function mount(handlers: Handlers = {}, modules: string[] = ['vehicles']) {
  const invoke = installBridge({
    search_customers: () => page([ali, bilal, sara]),
    find_vehicle: () => null,
    ...handlers,
  });
  const onPick = vi.fn<(customerId: number, vehicleId: number | null) => void>();
  const onWalkin = vi.fn();
  const onClose = vi.fn();
  renderWithCache(
    <StatusContext.Provider value={statusRecord({ modules: modules as never })}>
      <CustomerPicker onPick={onPick} onWalkin={onWalkin} onClose={onClose} />
    </StatusContext.Provider>,
  );
  const box = screen.getByLabelText('Registration, name or phone') as HTMLInputElement;
  const type = (text: string) => fireEvent.change(box, { target: { value: text } });
  const press = (key: string) => fireEvent.keyDown(box, { key });
  const options = () => screen.queryAllByRole('option');
  const optionTexts = () => options().map((o) => o.textContent);
  const selected = () => options().findIndex((o) => o.getAttribute('aria-selected') === 'true');
  const searches = () => callsOf(invoke, 'search_customers').map((a) => a.filter as { q: string });
  const lookups = () => callsOf(invoke, 'find_vehicle').map((a) => a.regNo);
  return { invoke, onPick, onWalkin, onClose, box, type, press, options, optionTexts, selected, searches, lookups };
}

describe('CustomerPicker search', () => {
  it('opens with the search box focused and the filter the counter asks with', async () => {
    const p = mount();
    expect(document.activeElement).toBe(p.box);
    p.type(' ali ');
    await screen.findAllByRole('option');
    expect(p.searches()).toEqual([
      { q: 'ali', kind: null, salesPersonId: null, outstanding: false, dormantDays: null, today: null, includeInactive: false, limit: 8, offset: 0 },
    ]);
    expect(screen.getByRole('listbox', { name: 'Customers' })).toBeTruthy();
  });

  it('lists a typed registration first and leaves its owner out of the customers below', async () => {
    const p = mount({ find_vehicle: () => aliCar });
    p.type('lea1234');
    await waitFor(() => expect(p.options()).toHaveLength(3));
    expect(p.lookups()).toEqual(['lea1234']);
    expect(p.optionTexts()[0]).toContain('LEA-1234');
    expect(p.optionTexts()[0]).toContain('Toyota Corolla');
    expect(p.optionTexts()[0]).toContain('· Ali Raza');
    expect(p.optionTexts().slice(1)).toEqual([expect.stringContaining('Bilal Khan'), expect.stringContaining('Sara Ahmed')]);
    p.press('Enter');
    expect(p.onPick).toHaveBeenCalledWith(7, 31);
  });

  it.each([
    ['a', ['vehicles'], false],
    ['ab', ['vehicles'], false],
    ['abc', ['vehicles'], true],
    ['LEA-1234', [], false],
  ])('%j with modules %j looks up a vehicle: %s (customers are searched either way)', async (text, modules, looked) => {
    const p = mount({ find_vehicle: () => aliCar }, modules);
    p.type(text);
    // Three either way: the vehicle takes its owner's place.
    await waitFor(() => expect(p.options()).toHaveLength(3));
    expect(p.searches().map((f) => f.q)).toEqual([text]);
    expect(p.lookups()).toEqual(looked ? [text] : []);
    expect(p.optionTexts()[0]).toContain(looked ? 'Toyota Corolla' : 'Ali Raza');
  });

  it('shows each customer with company, phone, registrations and a balance only when not zero', async () => {
    const p = mount({
      search_customers: () => page([{ ...ali, balancePaisa: 150000 }, { ...bilal, balancePaisa: -2500 }, sara]),
    });
    p.type('a');
    await waitFor(() => expect(p.options()).toHaveLength(3));
    const [owes, advance, none] = p.options();
    expect(owes.textContent).toContain('Raza Traders');
    expect(owes.textContent).toContain('0300 1234567');
    expect(owes.textContent).toContain('LEA-1234, LEB-99');
    expect(within(owes).getByTestId('customer-balance').className).toMatch(/font-bold.*text-destructive/);
    expect(within(advance).getByTestId('customer-balance').className).toContain('text-success');
    expect(within(none).queryByTestId('customer-balance')).toBeNull();
  });

  it('says nothing was found only once the search has answered empty', async () => {
    const p = mount({ search_customers: () => page([]) });
    p.type('zz');
    expect(screen.queryByText('Nothing found.')).toBeNull();
    await screen.findByText('Nothing found.');
    p.type('');
    expect(screen.queryByText('Nothing found.')).toBeNull();
  });

  it('shows a failed search as an alert', async () => {
    const p = mount({
      search_customers: () => {
        throw refusal('forbidden', 'errors.forbidden');
      },
    });
    p.type('ali');
    expect((await screen.findByRole('alert')).textContent).toBe("You don't have permission to do this.");
    expect(p.options()).toHaveLength(0);
  });
});

describe('CustomerPicker keys and buttons', () => {
  it('moves the highlight within the list, resets it on typing, and takes it with Enter', async () => {
    const p = mount();
    p.type('a');
    await waitFor(() => expect(p.options()).toHaveLength(3));
    expect(p.selected()).toBe(0);
    p.press('ArrowUp');
    expect(p.selected()).toBe(0);
    for (let i = 0; i < 5; i++) p.press('ArrowDown');
    expect(p.selected()).toBe(2);
    p.type('al');
    expect(p.selected()).toBe(0);
    p.press('ArrowDown');
    p.press('Enter');
    expect(p.onPick).toHaveBeenCalledWith(8, null);
  });

  it('does nothing on Enter with no options', async () => {
    const p = mount({ search_customers: () => page([]) });
    p.press('Enter');
    p.type('zz');
    await screen.findByText('Nothing found.');
    p.press('Enter');
    expect(p.onPick).not.toHaveBeenCalled();
  });

  it('takes a clicked option', async () => {
    const p = mount();
    p.type('a');
    await waitFor(() => expect(p.options()).toHaveLength(3));
    fireEvent.click(p.options()[2]);
    expect(p.onPick).toHaveBeenCalledWith(9, null);
  });

  it('turns the bill into a walk-in sale, and closes on Escape without a choice', () => {
    const p = mount();
    fireEvent.click(screen.getByRole('button', { name: 'Walk-in' }));
    expect(p.onWalkin).toHaveBeenCalledTimes(1);
    fireEvent.keyDown(p.box, { key: 'Escape' });
    expect(p.onClose).toHaveBeenCalledTimes(1);
    expect(p.onPick).not.toHaveBeenCalled();
  });
});

describe('CustomerPicker adding a customer', () => {
  const openForm = () => fireEvent.click(screen.getByRole('button', { name: /New Customer/ }));
  const fill = (label: string, text: string) => fireEvent.change(screen.getByLabelText(label), { target: { value: text } });

  it('keeps the new customer in the form for the car, and picks both when the form closes', async () => {
    let vehicles: ReturnType<typeof vehicle>[] = [];
    const p = mount({
      save_customer: () => detail(40, 'Hamza', vehicles),
      save_vehicle: () => {
        vehicles = [vehicle(55, 40, 'LEC-77')];
        return detail(40, 'Hamza', vehicles);
      },
    });
    openForm();
    fill('Mobile', '0321 7654321');
    fill('Name', 'Hamza');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByRole('button', { name: 'Add vehicle' });
    expect(p.onPick).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Add vehicle' }));
    const dialog = await screen.findByTestId('vehicle-dialog');
    fireEvent.change(within(dialog).getByLabelText(/Registration/), { target: { value: 'lec 77' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByTestId('vehicle-dialog')).toBeNull());
    expect(p.onPick).not.toHaveBeenCalled();
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(p.onPick).toHaveBeenCalledWith(40, 55));
    expect(callsOf(p.invoke, 'save_customer').map((a) => a.id)).toEqual([null, 40]);
    expect(callsOf(p.invoke, 'save_vehicle')).toEqual([{ id: null, input: expect.objectContaining({ customerId: 40, regNo: 'lec 77' }) }]);
  });

  it('without vehicles asks no registration and picks the customer alone; closing returns to the search', async () => {
    const p = mount({ save_customer: () => detail(41, 'Sana') }, []);
    openForm();
    expect(screen.queryByLabelText('Registration')).toBeNull();
    expect((screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement).disabled).toBe(false);
    fireEvent.click(screen.getAllByRole('button', { name: 'Close' })[0]);
    expect(screen.getByLabelText('Registration, name or phone')).toBeTruthy();
    openForm();
    fill('Name', 'Sana');
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(p.onPick).toHaveBeenCalledWith(41, null));
    expect(callsOf(p.invoke, 'save_vehicle')).toEqual([]);
    expect(p.onClose).not.toHaveBeenCalled();
  });
});
