import type { CashDay, Shift } from '../../bridge/bindings.gen';

/** A reopened day counts as open again. */
export function isClosed(day: CashDay): boolean {
  return day.close?.status === 'closed';
}

export function openShiftOf(day: CashDay): Shift | undefined {
  return day.shifts.find((shift) => !shift.endedAt);
}
