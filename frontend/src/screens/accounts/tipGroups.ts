import type { TipRow } from '../../bridge/bindings.gen';

export interface TipGroup {
  staffId: number;
  staff: string;
  count: number;
  amountPaisa: number;
}

/** One line per staff member, in the order the tips arrive (the native list is sorted by name). */
export function tipGroups(tips: readonly TipRow[]): TipGroup[] {
  const groups = new Map<number, TipGroup>();
  for (const tip of tips) {
    const group = groups.get(tip.staffId);
    if (group) {
      group.count += 1;
      group.amountPaisa += tip.amountPaisa;
    } else {
      groups.set(tip.staffId, { staffId: tip.staffId, staff: tip.staff, count: 1, amountPaisa: tip.amountPaisa });
    }
  }
  return [...groups.values()];
}
