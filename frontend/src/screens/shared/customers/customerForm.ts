// The customer and vehicle forms' own arithmetic: the records a new form starts from, how typed
// whole numbers and percentages become values, and the short texts a vehicle is shown by. Every
// check on what is sent belongs to the native commands.

import type { CustomerData, DiscountLimitKind, Vehicle, VehicleData, VehicleType } from '../../../bridge/bindings.gen';
import { formatNumber } from '../../../i18n/format';
import { percentToBp } from '../../../lib/percent';

export const vehicleTypes: readonly VehicleType[] = ['car', 'bike', 'suv', 'van', 'pickup', 'truck', 'rickshaw', 'other'];

/** The km interval buttons, shown as "3k", "5k", "10k". */
export const intervalPresets: readonly number[] = [3000, 5000, 10000];

export const presetText = (km: number) => `${km / 1000}k`;

export function newCustomer(): CustomerData {
  return {
    kind: 'individual',
    name: '',
    companyName: '',
    phone: '',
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
  };
}

export function newVehicle(customerId: number): VehicleData {
  return {
    customerId,
    regNo: '',
    vehicleType: 'car',
    make: '',
    model: '',
    modelYear: null,
    color: '',
    lastOdometerKm: null,
    intervalKm: null,
    notes: '',
    isActive: true,
  };
}

/**
 * A typed whole number: blank is null; otherwise the digits alone are read, so text without any
 * digit is 0 and the command refuses it with its own message.
 */
export function wholeNumber(text: string): number | null {
  if (text.trim() === '') return null;
  const digits = text.replace(/[^0-9]/g, '');
  return digits === '' ? 0 : Number(digits);
}

/** A usual-discount percentage typed by the user, in basis points; anything unreadable is 0. */
export function percentValue(text: string): number {
  return percentToBp(text) ?? 0;
}

/** The usual discount after a change of its kind: the old value means nothing in the new unit. */
export function withDiscountKind(data: CustomerData, kind: DiscountLimitKind): CustomerData {
  return { ...data, discountKind: kind, maxDiscountValue: 0 };
}

/** The odometer reading at which the next change falls due, once both numbers are typed. */
export function nextDueKm(data: Pick<VehicleData, 'lastOdometerKm' | 'intervalKm'>): number | null {
  return data.lastOdometerKm === null || data.intervalKm === null ? null : data.lastOdometerKm + data.intervalKm;
}

/** Make, model and year of a vehicle, empty parts dropped. */
export function vehicleDescription(data: VehicleData): string {
  return [data.make, data.model, data.modelYear === null ? '' : String(data.modelYear)].filter((part) => part !== '').join(' ');
}

/** What the end of a vehicle's button says: the next due reading, else the last one, else nothing. */
export function vehicleMileage(vehicle: Vehicle, nextDueText: (km: string) => string): string {
  if (vehicle.nextDueKm !== null) return nextDueText(formatNumber(vehicle.nextDueKm, 0));
  if (vehicle.data.lastOdometerKm !== null) return `${formatNumber(vehicle.data.lastOdometerKm, 0)} km`;
  return '';
}
