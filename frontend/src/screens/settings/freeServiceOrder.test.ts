import { describe, expect, it } from 'vitest';

import type { FreeService } from '../../bridge/bindings.gen';
import { moveSaves } from './freeServiceOrder';

const rows: FreeService[] = [
  { id: 7, name: 'Tyre pressure', sortOrder: 1, isActive: true },
  { id: 3, name: 'Top-up water', sortOrder: 2, isActive: false },
  { id: 9, name: 'Vacuum', sortOrder: 5, isActive: true },
];

describe('moveSaves', () => {
  it('moving the first row down exchanges its sort order with the second, each keeping its name and flag', () => {
    expect(moveSaves(rows, 0, 1)).toEqual([
      { id: 7, name: 'Tyre pressure', sortOrder: 2, isActive: true },
      { id: 3, name: 'Top-up water', sortOrder: 1, isActive: false },
    ]);
  });

  it('moving the last row up exchanges with the row above it', () => {
    expect(moveSaves(rows, 2, -1)).toEqual([
      { id: 9, name: 'Vacuum', sortOrder: 2, isActive: true },
      { id: 3, name: 'Top-up water', sortOrder: 5, isActive: false },
    ]);
  });

  it.each([
    [0, -1],
    [2, 1],
  ] as const)('row %i cannot move by %i', (index, step) => {
    expect(moveSaves(rows, index, step)).toBeNull();
  });
});
