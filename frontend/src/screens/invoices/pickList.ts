// The order a picker walks the shelves: by rack, items without a rack last, then by name.

import type { StoredItem } from '../../bridge/bindings.gen';

// Sorts after every letter and digit a rack name starts with.
const NO_RACK = '~';

const rackKey = (item: StoredItem): string => item.rackLocation.trim() || NO_RACK;

// By character code: a collation would put "~" before the letters.
const byCode = (a: string, b: string): number => (a < b ? -1 : a > b ? 1 : 0);

export function pickListItems(items: readonly StoredItem[]): StoredItem[] {
  return items.filter((i) => i.kind === 'product').sort((a, b) => byCode(rackKey(a), rackKey(b)) || a.description.localeCompare(b.description));
}
