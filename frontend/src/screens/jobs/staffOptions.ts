import type { PosContext } from '../../bridge/bindings.gen';

export interface StaffOption {
  id: number;
  name: string;
}

/** The staff a job can be given to: only members still active. */
export function activeStaff(context: PosContext | undefined): StaffOption[] {
  return (context?.staff ?? []).filter((s) => s.data.isActive).map((s) => ({ id: s.id, name: s.data.name }));
}

/** A select's value for a staff id (empty for none), and back. */
export const staffValue = (id: number | null) => (id === null ? '' : String(id));
export const staffIdOf = (value: string) => (value === '' ? null : Number(value));
