import type { FreeService } from '../../bridge/bindings.gen';

export interface FreeServiceSave {
  id: number;
  name: string;
  sortOrder: number;
  isActive: boolean;
}

/**
 * The two saves that move row `index` one place up (-1) or down (+1): the row and its neighbour
 * exchange their sort orders. None when the move would leave the list.
 */
export function moveSaves(rows: readonly FreeService[], index: number, step: -1 | 1): [FreeServiceSave, FreeServiceSave] | null {
  const row = rows[index];
  const neighbour = rows[index + step];
  if (!row || !neighbour) return null;
  return [
    { id: row.id, name: row.name, sortOrder: neighbour.sortOrder, isActive: row.isActive },
    { id: neighbour.id, name: neighbour.name, sortOrder: row.sortOrder, isActive: neighbour.isActive },
  ];
}
