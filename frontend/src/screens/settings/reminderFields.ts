// The reminder rules as the tab shows them: the kinds in order and the extra fields of each.

import type { ReminderRule } from '../../bridge/bindings.gen';

export const reminderKinds = ['service_due', 'rotation_due', 'product_due', 'dormant', 'credit_due'] as const;

export type WholeField = 'intervalDays' | 'intervalKm' | 'minAgeDays';

/** The kind's fields beside "days early"; the amount is the credit kind's own. */
export const extraFields: Record<string, readonly (WholeField | 'thresholdPaisa')[]> = {
  service_due: ['intervalDays'],
  rotation_due: ['intervalKm'],
  product_due: [],
  dormant: ['intervalDays'],
  credit_due: ['thresholdPaisa', 'minAgeDays'],
};

/** The rules in the order the tab shows them, whatever the order of the answer. */
export function inKindOrder(rules: readonly ReminderRule[]): ReminderRule[] {
  return reminderKinds.flatMap((kind) => rules.filter((rule) => rule.kind === kind));
}

export function sameRule(a: ReminderRule, b: ReminderRule): boolean {
  return (Object.keys(a) as (keyof ReminderRule)[]).every((key) => a[key] === b[key]);
}
