// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { InvoiceDraft, InvoicePreview, ResolvedLine, StaffMember, Vehicle, VisitSummary } from '../../bridge/bindings.gen';
import { callsOf } from '../../testing/fakeBridge';
import { batchRow } from '../../testing/batchRow';
import { productRow } from '../../testing/productRow';
import { lineCount, mountCounter, nativePreview, scan, type Counter, type MountOptions } from './counterTestKit';
import type { CustomerPickerProps } from '../shared/CustomerPickerSlot';

const staffMember = (id: number, name: string, isActive = true): StaffMember => ({
  id,
  data: { name, role: 'mechanic', phone: '', cnic: '', userId: null, joiningDate: null, isActive },
  userName: null,
});
const staff = [staffMember(5, 'Bilal'), staffMember(6, 'Kashif'), staffMember(8, 'Gone', false)];

/** The preview with the flags the native side sets on variant 11's line. */
function previewMarking(flags: Partial<ResolvedLine>) {
  return (args: Record<string, unknown>): InvoicePreview => {
    const preview = nativePreview(args.draft as InvoiceDraft);
    return { ...preview, lines: preview.lines.map((l) => ({ ...l, ...flags })) };
  };
}

let counter: Counter;
const lastDraft = () => callsOf(counter.invoke, 'preview_invoice').at(-1)?.draft as InvoiceDraft | undefined;

function mount(options: MountOptions) {
  counter = mountCounter(options);
}

beforeEach(() => vi.spyOn(console, 'error').mockImplementation(() => undefined));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  delete window.__TDM_IPC__;
});

describe('counter: adding lines without a product search', () => {
  it('a workshop adds labour on the first service man and free services, then types what was done', async () => {
    mount({
      status: { layout: 'service', modules: ['services'] },
      context: {
        staff,
        freeServices: [
          { id: 1, name: 'Tyre pressure', sortOrder: 1, isActive: true },
          { id: 2, name: 'Old', sortOrder: 2, isActive: false },
        ],
      },
    });
    fireEvent.change(await screen.findByLabelText('Service man 1'), { target: { value: '6' } });
    fireEvent.click(screen.getByTestId('add-labour'));
    await waitFor(() => expect(document.activeElement).toBe(screen.getByLabelText('Labour (what was done)')));
    const free = screen.getByLabelText('Add free service…') as HTMLSelectElement;
    expect([...free.options].map((o) => o.text)).toEqual(['Add free service…', 'Tyre pressure']);
    fireEvent.change(free, { target: { value: '1' } });
    expect(free.value).toBe('');
    await waitFor(() => expect(lineCount()).toBe(2));

    fireEvent.change(screen.getByLabelText('Labour (what was done)'), { target: { value: 'Brake pads fitted' } });
    const mechanic = screen.getByLabelText('Mechanic') as HTMLSelectElement;
    expect([...mechanic.options].map((o) => o.text)).toEqual(['Mechanic', 'Bilal', 'Kashif']);
    fireEvent.change(screen.getByLabelText('Price'), { target: { value: '1500' } });
    await waitFor(() =>
      expect(lastDraft()?.lines).toEqual([
        expect.objectContaining({ kind: 'service', variantId: null, description: 'Brake pads fitted', staffId: 6, unitPricePaisa: 150000 }),
        expect.objectContaining({ kind: 'free_service', freeServiceId: 1, qtyMilli: 1000, unitPricePaisa: 0 }),
      ]),
    );
    expect(lastDraft()?.serviceMen).toEqual([6]);
    expect(screen.getByText('Free')).toBeTruthy();
  });

  it("a shop's quick-sale button adds one of the item, and a second press adds to the same line", async () => {
    const bread = productRow({ variantId: 11, name: 'Naan', variantLabel: 'large', retailPricePaisa: 3000, discountedPricePaisa: 2500 });
    mount({ status: { modules: ['quick_sale'] }, handlers: { quick_sale_items: () => [bread] } });
    const button = within(await screen.findByTestId('quick-sale')).getByRole('button');
    expect(button.textContent).toMatch(/^Naan \(large\).*25/);
    fireEvent.click(button);
    fireEvent.click(button);
    await waitFor(() => expect(lastDraft()?.lines.map((l) => [l.variantId, l.qtyMilli])).toEqual([[11, 2000]]));
  });
});

describe('counter: line editors', () => {
  it('scanned serials set the quantity; removing them all leaves one unit with none; expired batches cannot be chosen', async () => {
    mount({
      handlers: {
        preview_invoice: previewMarking({ serialized: true, batched: true }),
        variant_lots: () => ({
          batches: [
            batchRow({ batchId: 1, batchNo: 'B-OLD', expiryDate: '2026-01-01', qtyMilli: 2000, expired: true }),
            batchRow({ batchId: 2, batchNo: 'B-NEW', expiryDate: '2027-01-01', qtyMilli: 5000, expired: false }),
          ],
          serials: ['SN1', 'SN2', 'SN3', 'SN4'],
        }),
      },
    });
    await scan('A100');
    const box = await screen.findByLabelText('Scan serial / IMEI');
    for (const serial of ['SN1', 'SN2', ' SN3 ', 'SN2']) {
      fireEvent.change(box, { target: { value: serial } });
      fireEvent.keyDown(box, { key: 'Enter' });
    }
    await waitFor(() => expect(lastDraft()?.lines[0]).toMatchObject({ serials: ['SN1', 'SN2', 'SN3'], qtyMilli: 3000 }));
    expect((box as HTMLInputElement).value).toBe('');
    await waitFor(() => expect([...document.querySelectorAll('#serials-11 option')].map((o) => (o as HTMLOptionElement).value)).toEqual(['SN4']));

    const batch = screen.getByLabelText('Batch') as HTMLSelectElement;
    await waitFor(() => expect(batch.options).toHaveLength(3));
    expect([...batch.options].map((o) => [o.text, o.disabled])).toEqual([
      ['Batch: earliest expiry first', false],
      [expect.stringMatching(/^B-OLD · .+ · 2 \(expired\)$/), true],
      [expect.stringMatching(/^B-NEW · .+ · 5$/), false],
    ]);
    fireEvent.change(batch, { target: { value: '2' } });

    for (const serial of ['SN1', 'SN2', 'SN3']) fireEvent.click(screen.getByRole('button', { name: `Remove ${serial}` }));
    await waitFor(() => expect(lastDraft()?.lines[0]).toMatchObject({ serials: [], qtyMilli: 1000, batchId: 2 }));
  });

  it.each([
    ['car', ['Front left', 'Front right', 'Rear left', 'Rear right', 'Spare']],
    ['bike', ['Front', 'Rear']],
  ] as const)('a tyre line on a %s offers its positions, no more chosen than there are tyres', async (vehicleType, names) => {
    const car: Vehicle = {
      id: 3,
      data: {
        customerId: 7,
        regNo: 'LEA-1',
        vehicleType,
        make: '',
        model: '',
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
    const visit: VisitSummary = {
      customer: { id: 7, name: 'Sara', companyName: '', phone: '0300', address: '', cnic: '', ntn: '', gstNumber: '', balancePaisa: 0 },
      vehicle: car,
      vehicles: [car],
      lastInvoiceNo: null,
      lastVisitDate: null,
      lastTotalPaisa: null,
      lastOil: null,
      memberships: [],
      tyres: [],
    };
    const picker = ({ onPick }: CustomerPickerProps) => <button onClick={() => onPick(7, 3)}>take</button>;
    mount({ status: { modules: ['vehicles'] }, picker, handlers: { visit_summary: () => visit, preview_invoice: previewMarking({ tyre: true }) } });
    fireEvent.click(await screen.findByTestId('pick-customer'));
    fireEvent.click(screen.getByRole('button', { name: 'take' }));
    await scan('2*A100');
    const group = await screen.findByRole('group', { name: 'tyre positions' });
    const buttons = () => within(group).getAllByRole('button');
    expect(buttons().map((b) => b.textContent)).toEqual(names);
    fireEvent.click(buttons()[1]);
    fireEvent.click(buttons()[0]);
    expect(buttons().map((b) => [b.getAttribute('aria-pressed'), (b as HTMLButtonElement).disabled])).toEqual(
      names.map((_, i) => (i < 2 ? ['true', false] : ['false', true])),
    );
    await waitFor(() => expect(lastDraft()?.lines[0].tyrePositions).toEqual(vehicleType === 'bike' ? ['R', 'F'] : ['FR', 'FL']));
    // Fewer tyres keep both places: the native side checks the count.
    fireEvent.change(screen.getByLabelText(/^Qty, /), { target: { value: '1' } });
    await waitFor(() =>
      expect(lastDraft()?.lines[0]).toMatchObject({ qtyMilli: 1000, tyrePositions: vehicleType === 'bike' ? ['R', 'F'] : ['FR', 'FL'] }),
    );
  });

  it("a wash package can be taken from one of the customer's memberships", async () => {
    const wash = productRow({ variantId: 11, kind: 'package', name: 'Full wash', code: 'A100' });
    const visit: VisitSummary = {
      customer: { id: 7, name: 'Sara', companyName: '', phone: '0300', address: '', cnic: '', ntn: '', gstNumber: '', balancePaisa: 0 },
      vehicle: null,
      vehicles: [],
      lastInvoiceNo: null,
      lastVisitDate: null,
      lastTotalPaisa: null,
      lastOil: null,
      tyres: [],
      memberships: [
        { id: 31, plan: 'Gold', kind: 'count', washesLeft: 4, endsOn: null, regNo: null },
        { id: 32, plan: 'Unlimited', kind: 'period', washesLeft: null, endsOn: '2026-12-31', regNo: null },
      ],
    };
    const picker = ({ onPick }: CustomerPickerProps) => <button onClick={() => onPick(7, null)}>take</button>;
    mount({
      picker,
      handlers: { visit_summary: () => visit, search_products: () => ({ rows: [wash], total: 1 }) },
    });
    await scan('A100');
    await waitFor(() => expect(lineCount()).toBe(1));
    expect(screen.queryByLabelText('Use membership')).toBeNull();
    fireEvent.click(screen.getByTestId('pick-customer'));
    fireEvent.click(screen.getByRole('button', { name: 'take' }));
    const choice = (await screen.findByLabelText('Use membership')) as HTMLSelectElement;
    expect([...choice.options].map((o) => o.text)).toEqual(['Pay for this wash', 'From Gold (4 left)', 'From Unlimited (∞ left)']);
    fireEvent.change(choice, { target: { value: '32' } });
    await waitFor(() => expect(lastDraft()?.lines[0]).toMatchObject({ kind: 'package', vehicleType: 'car', membershipId: 32 }));
  });
});

describe('counter: staff and notes', () => {
  it("sends the sales person, the bay and the shop's own text; the section is hidden when nothing of it applies", async () => {
    mount({
      context: { staff, additionalTextCaption: 'Token no.' },
      settings: { salesPersonEnabled: true, dockStations: 3, additionalTextEnabled: true },
    });
    const section = await screen.findByRole('region', { name: 'Staff and notes' });
    // A shop (retail layout) has no service men.
    expect(within(section).queryByLabelText('Service man 1')).toBeNull();
    fireEvent.change(within(section).getByLabelText('Sales person'), { target: { value: '5' } });
    const bay = within(section).getByLabelText('Bay') as HTMLSelectElement;
    expect([...bay.options].map((o) => o.text)).toEqual(['—', 'Bay 1', 'Bay 2', 'Bay 3']);
    fireEvent.change(bay, { target: { value: '2' } });
    fireEvent.change(within(section).getByLabelText('Token no.'), { target: { value: 'T-17' } });
    await scan('A100');
    await waitFor(() => expect(lastDraft()).toMatchObject({ salesPersonId: 5, dockStation: 2, additionalText: 'T-17' }));
    cleanup();

    mount({ settings: { salesPersonEnabled: false, dockStations: 0, additionalTextEnabled: false } });
    await screen.findByTestId('item-search');
    expect(screen.queryByRole('region', { name: 'Staff and notes' })).toBeNull();
  });
});
