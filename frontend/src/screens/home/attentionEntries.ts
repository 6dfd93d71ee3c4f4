// The "Needs attention" list: fixed order, texts and links; an entry of a switched-off module
// comes as null and is left out.

import type { Attention } from '../../bridge/bindings.gen';

export interface AttentionEntry {
  key: keyof Attention;
  count: number;
  path: string;
}

const entries: readonly { key: keyof Attention; path: string }[] = [
  { key: 'lowStock', path: '/inventory?tab=reorder' },
  { key: 'belowZero', path: '/inventory' },
  { key: 'vehiclesDue', path: '/due' },
  { key: 'remindersDue', path: '/due' },
  { key: 'jobsOpen', path: '/job-cards' },
  { key: 'promisesDue', path: '/accounts?tab=receivables' },
  { key: 'expiring', path: '/inventory?tab=expiry' },
];

export function attentionEntries(attention: Attention): AttentionEntry[] {
  return entries.flatMap(({ key, path }) => {
    const count = attention[key];
    return count === null || count === undefined ? [] : [{ key, count, path }];
  });
}
