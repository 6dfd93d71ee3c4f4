// The kinds of the due list, the call outcomes and the vehicle types of its filter, in the order
// the screen shows them, and the few rules that depend on the kind.

import type { TFunction } from 'i18next';

import type { DueRow, Outcome, VehicleType } from '../../bridge/bindings.gen';

export const dueKinds = ['service_due', 'rotation_due', 'product_due', 'dormant', 'credit_due'] as const;
export type DueKind = (typeof dueKinds)[number];

export const outcomes: readonly Outcome[] = ['called', 'will_come', 'no_answer', 'not_interested'];

export const vehicleTypes: readonly VehicleType[] = ['bike', 'car', 'suv', 'van', 'pickup', 'truck', 'rickshaw', 'other'];

/** The kind named by the address, else service due. */
export function kindFromParam(param: string | null): DueKind {
  return dueKinds.find((kind) => kind === param) ?? 'service_due';
}

/** Payments and dormant customers concern the customer, not a vehicle. */
export function isCustomerKind(kind: DueKind): boolean {
  return kind === 'credit_due' || kind === 'dormant';
}

/** The number of open rows of a kind for its tab; 0 when the answer leaves the kind out. */
export function countOf(counts: readonly [string, number][] | undefined, kind: DueKind): number {
  return counts?.find(([k]) => k === kind)?.[1] ?? 0;
}

/** The vehicle, registration and product of a row, those present. */
export function itemText(row: DueRow): string {
  return [row.regNo, row.vehicle, row.product].filter((part): part is string => !!part).join(' · ');
}

/** The file name the export proposes. */
export function exportFileName(kind: DueKind, today: string): string {
  return `due-${kind}-${today}.csv`;
}

/** The exported file's column titles, in the language shown at the moment of export. */
export function exportHeaders(t: TFunction): string[] {
  return ['customer', 'phone', 'area', 'regNo', 'item', 'dueDate', 'dueKmOrAmount', 'lastOutcome'].map((col) => t(`due.cols.${col}`));
}

/** How far the due date is: late, today or still to come. */
export function lateness(t: TFunction, daysLate: number): string {
  if (daysLate > 0) return t('due.daysLate', { count: daysLate });
  if (daysLate === 0) return t('due.today');
  return t('due.inDays', { count: -daysLate });
}
