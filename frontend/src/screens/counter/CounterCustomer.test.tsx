// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { CustomerDetail, InvoiceDraft, PosLayout, Vehicle, VisitSummary } from '../../bridge/bindings.gen';
import { callsOf } from '../../testing/fakeBridge';
import { watchQueuedSteps } from '../../testing/queuedSteps';
import { mountCounter, nativePreview, scan, type Counter } from './counterTestKit';
import type { CustomerPickerProps } from '../shared/CustomerPickerSlot';

function vehicle(id: number, regNo: string, over: Partial<Vehicle['data']> = {}): Vehicle {
  return {
    id,
    data: {
      customerId: 7,
      regNo,
      vehicleType: 'car',
      make: 'Toyota',
      model: 'Corolla',
      modelYear: 2018,
      color: '',
      lastOdometerKm: 42000,
      intervalKm: 5000,
      notes: '',
      isActive: true,
      ...over,
    },
    dailyKm: null,
    nextDueKm: null,
    expectedVisitDate: null,
    lastVisitDate: null,
  };
}

function visitOf(vehicles: Vehicle[], over: Partial<VisitSummary> = {}): VisitSummary {
  return {
    customer: { id: 7, name: 'Sara Ahmed', companyName: '', phone: '03001234567', address: '', cnic: '', ntn: '', gstNumber: '', balancePaisa: 0 },
    vehicle: null,
    vehicles,
    lastInvoiceNo: null,
    lastVisitDate: null,
    lastTotalPaisa: null,
    lastOil: null,
    memberships: [],
    tyres: [],
    ...over,
  };
}

/** A picker that chooses customer 7 at once, as a cashier taking the first option would. */
function PickSara({ onPick }: CustomerPickerProps) {
  return (
    <button type="button" onClick={() => onPick(7, null)}>
      take Sara
    </button>
  );
}

let counter: Counter;
const lastDraft = () => callsOf(counter.invoke, 'preview_invoice').at(-1)?.draft as InvoiceDraft | undefined;

function mount(layout: PosLayout, vehicles: Vehicle[], over: Partial<VisitSummary> = {}, handlers = {}) {
  counter = mountCounter({
    status: { layout, modules: ['vehicles'] },
    picker: PickSara,
    handlers: {
      visit_summary: () => visitOf(vehicles, over),
      preview_invoice: (args) => ({ ...nativePreview(args.draft as InvoiceDraft), nextDueKm: 48000, expectedVisitDate: '2026-12-01' }),
      ...handlers,
    },
  });
}

async function pickSara() {
  fireEvent.click(await screen.findByTestId('pick-customer'));
  fireEvent.click(screen.getByRole('button', { name: 'take Sara' }));
  await screen.findByText('03001234567');
}

const vehicleSelect = () => screen.getByLabelText('Vehicle') as HTMLSelectElement;
const odometer = () => screen.getByLabelText('Odometer (km)') as HTMLInputElement;

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.__TDM_IPC__;
});

describe('counter: after a customer is picked', () => {
  it('a workshop takes the only vehicle with its usual interval, then the odometer; Enter there moves on to the items', async () => {
    mount('service', [vehicle(3, 'LEA-1234')]);
    await pickSara();
    await waitFor(() => expect(vehicleSelect().value).toBe('3'));
    await waitFor(() => expect(document.activeElement).toBe(odometer()));
    expect(odometer().placeholder).toBe('42000');
    expect((screen.getByLabelText('Next change after (km)') as HTMLInputElement).value).toBe('5000');

    fireEvent.change(odometer(), { target: { value: '43500' } });
    fireEvent.keyDown(odometer(), { key: 'Enter' });
    expect(document.activeElement).toBe(screen.getByTestId('item-search'));
    await scan('A100');
    await waitFor(() => expect(lastDraft()).toMatchObject({ customerId: 7, vehicleId: 3, odometerKm: 43500, intervalKm: 5000 }));
    expect((await screen.findByRole('status')).textContent).toMatch(/Next change at 48,000 km.*expected around/);
  });

  it.each([
    ['retail', [vehicle(3, 'LEA-1234')]],
    ['service', [vehicle(3, 'LEA-1234'), vehicle(4, 'KHI-777')]],
    ['service', []],
  ] as const)('in the %s layout with %# vehicles nothing is chosen and the focus goes to the items', async (layout, vehicles) => {
    mount(layout, [...vehicles]);
    await pickSara();
    await waitFor(() => expect(document.activeElement).toBe(screen.getByTestId('item-search')));
    expect(vehicleSelect().value).toBe('');
    expect(screen.queryByLabelText('Odometer (km)')).toBeNull();
  });

  it('a cashier who moved on before the details came in keeps the focus where they put it', async () => {
    let arrive: (visit: VisitSummary) => void = () => undefined;
    mount('service', [], {}, { visit_summary: () => new Promise<VisitSummary>((resolve) => (arrive = resolve)) });
    fireEvent.click(await screen.findByTestId('pick-customer'));
    fireEvent.click(screen.getByRole('button', { name: 'take Sara' }));
    fireEvent.keyDown(window, { key: 'F4' });
    const cash = screen.getByLabelText(/Cash received/) as HTMLInputElement;
    expect(document.activeElement).toBe(cash);
    fireEvent.change(cash, { target: { value: '5000' } });
    const steps = watchQueuedSteps();
    arrive(visitOf([vehicle(3, 'LEA-1234')]));
    await waitFor(() => expect(odometer()).toBeTruthy());
    await steps.allRun();
    expect(document.activeElement).toBe(cash);
    expect(cash.value).toBe('5000');
    expect(odometer().value).toBe('');
  });

  it("an odometer typed with other than digits is none; choosing another vehicle brings that one's interval", async () => {
    mount('retail', [vehicle(3, 'LEA-1234'), vehicle(4, 'KHI-777', { intervalKm: 10000, make: '', model: '' })]);
    await pickSara();
    expect([...vehicleSelect().options].map((o) => o.text)).toEqual(['No vehicle', 'LEA-1234 · Toyota · Corolla', 'KHI-777']);
    fireEvent.change(vehicleSelect(), { target: { value: '4' } });
    await waitFor(() => expect((screen.getByLabelText('Next change after (km)') as HTMLInputElement).value).toBe('10000'));
    fireEvent.change(odometer(), { target: { value: '12a' } });
    await scan('A100');
    await waitFor(() => expect(lastDraft()).toMatchObject({ vehicleId: 4, odometerKm: null, intervalKm: 10000 }));
  });

  it('shows the last visit, the tyres fitted and the washes left', async () => {
    mount('retail', [vehicle(3, 'LEA-1234')], {
      lastInvoiceNo: 'INV-00012',
      lastVisitDate: '2026-09-01',
      lastTotalPaisa: 450000,
      lastOil: 'Shell 5W-30',
      tyres: [
        { position: 'FL', name: 'Dunlop 195/65', fittedOn: '2026-05-02', odometerKm: 30000 },
        { position: 'SPARE', name: 'Old tyre', fittedOn: '2025-01-10', odometerKm: null },
      ],
      memberships: [
        { id: 1, plan: 'Gold wash', kind: 'count', washesLeft: 1, endsOn: null, regNo: null },
        { id: 2, plan: 'Monthly', kind: 'period', washesLeft: null, endsOn: '2026-10-31', regNo: null },
      ],
    });
    await pickSara();
    expect(screen.getByTestId('last-visit').textContent).toMatch(/^Last visit .+ · INV-00012 · .*4,500.* · last: Shell 5W-30$/);
    fireEvent.change(vehicleSelect(), { target: { value: '3' } });
    await waitFor(() => expect(screen.getByTestId('last-visit').textContent).toMatch(/ · last odometer 42,000 km$/));
    expect(screen.getByTestId('fitted-tyres').textContent).toMatch(/^Front left: Dunlop 195\/65 \(.+\) · Spare: Old tyre \(.+\)$/);
    expect(screen.getByTestId('memberships').textContent).toMatch(/^Gold wash: 1 wash left · Monthly until .+$/);
  });

  it('a vehicle added at the counter is chosen and its odometer gets the focus', async () => {
    const added = vehicle(9, 'ISB-42', { intervalKm: null });
    const stored: CustomerDetail = {
      id: 7,
      data: {} as CustomerDetail['data'],
      balancePaisa: 0,
      firstVisitDate: null,
      lastVisitDate: null,
      vehicles: [vehicle(3, 'LEA-1234'), vehicle(4, 'KHI-777'), added],
      createdAt: '2026-10-09T08:00:00Z',
    };
    let vehicles = [vehicle(3, 'LEA-1234'), vehicle(4, 'KHI-777')];
    mount(
      'service',
      [],
      {},
      {
        visit_summary: () => visitOf(vehicles),
        save_vehicle: () => {
          vehicles = stored.vehicles;
          return stored;
        },
      },
    );
    await pickSara();
    fireEvent.click(screen.getByTestId('pos-add-vehicle'));
    fireEvent.change(await screen.findByLabelText('Registration'), { target: { value: 'isb-42' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(callsOf(counter.invoke, 'save_vehicle')[0]).toMatchObject({ id: null, input: { customerId: 7, regNo: 'isb-42' } });
    await waitFor(() => expect(vehicleSelect().value).toBe('9'));
    await waitFor(() => expect(document.activeElement).toBe(odometer()));
  });
});
