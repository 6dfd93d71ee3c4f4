import type { TFunction } from 'i18next';

import type { CheckItem, JobCardInput, JobCardView, JobPart, ProductRow } from '../../bridge/bindings.gen';

/** How the dialog is opened: an existing card, or a new one for a customer (vehicle 0 = none chosen). */
export type JobCardStart = { id: number } | { id: null; customerId: number; vehicleId: number };

export const fuelLevels = ['E', '1/4', '1/2', '3/4', 'F'] as const;

const defaultChecks = ['spare', 'tools', 'documents', 'stereo', 'scratches', 'lights'] as const;
const checkCycle = ['ok', 'attention', 'na'] as const;

/** The inspection a new card starts with; the names are stored as today's texts, not as keys. */
export function defaultChecklist(t: TFunction): CheckItem[] {
  return defaultChecks.map((check) => ({ name: t(`jobs.checks.${check}`), state: 'ok' }));
}

/** ok → attention → na → ok; a state outside the cycle starts it again at ok. */
export function nextCheckState(state: string): string {
  const at = checkCycle.indexOf(state as (typeof checkCycle)[number]);
  return at < 0 ? 'ok' : checkCycle[(at + 1) % checkCycle.length];
}

export function newJobForm(customerId: number, vehicleId: number, t: TFunction): JobCardInput {
  return {
    customerId,
    vehicleId,
    odometerKm: null,
    fuelLevel: '1/2',
    complaints: '',
    checklist: defaultChecklist(t),
    parts: [],
    labour: [],
    mechanicStaffId: null,
    bay: null,
    promisedAt: null,
    notes: '',
  };
}

/** The form of a saved card: what `save_job_card` takes back, the view's display fields left out. */
export function jobCardInput(view: JobCardView): JobCardInput {
  return {
    customerId: view.customerId,
    vehicleId: view.vehicleId,
    odometerKm: view.odometerKm,
    fuelLevel: view.fuelLevel,
    complaints: view.complaints,
    checklist: view.checklist.map(({ name, state }) => ({ name, state })),
    parts: view.parts.map(({ variantId, qtyMilli, pricePaisa, notes }) => ({ variantId, qtyMilli, pricePaisa, notes })),
    labour: view.labour.map(({ description, mechanicStaffId, hoursMilli, amountPaisa }) => ({
      description,
      mechanicStaffId,
      hoursMilli,
      amountPaisa,
    })),
    mechanicStaffId: view.mechanicStaffId,
    bay: view.bay,
    promisedAt: view.promisedAt,
    notes: view.notes,
  };
}

/** A part line for a found product at its selling price (the discounted one when it has one). */
export function partLine(row: ProductRow, qtyMilli: number): JobPart {
  return { variantId: row.variantId, qtyMilli, pricePaisa: row.discountedPricePaisa ?? row.retailPricePaisa, notes: '' };
}

/** A box of digits only is that number; any other text (empty included) is none. */
export function digitsOrNull(text: string): number | null {
  return /^\d+$/.test(text) ? Number(text) : null;
}

/** A delivered or cancelled card is read-only: the native side refuses to change it. */
export function isClosed(status: string): boolean {
  return status === 'delivered' || status === 'cancelled';
}

/** A promised time as its day ("YYYY-MM-DD" or "") and its hour ("HH:MM" or ""). */
export function splitPromised(promisedAt: string | null): { date: string; time: string } {
  if (!promisedAt) return { date: '', time: '' };
  return { date: promisedAt.slice(0, 10), time: promisedAt.slice(11, 16) };
}

/** The stored promised time: no day is none, a day alone is kept as a date. */
export function joinPromised(date: string, time: string): string | null {
  if (date === '') return null;
  return time === '' ? date : `${date}T${time}`;
}
