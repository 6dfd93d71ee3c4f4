/**
 * The bill's service men after the select at `slot` was set to `staffId` (null = "—"): the person
 * goes in at that place, an emptied place drops out, and a person is never listed twice.
 */
export function setServiceMan(current: readonly number[], slot: number, staffId: number | null): number[] {
  const next: (number | null)[] = [...current];
  if (staffId === null) next.splice(slot, 1);
  else next[slot] = staffId;
  const kept: number[] = [];
  for (const id of next) if (id !== null && id !== undefined && !kept.includes(id)) kept.push(id);
  return kept;
}
