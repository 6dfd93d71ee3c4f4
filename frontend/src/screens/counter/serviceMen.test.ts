import { describe, expect, it } from 'vitest';

import { setServiceMan } from './serviceMen';

describe('setServiceMan', () => {
  it.each([
    [[], 0, 5, [5]],
    [[], 1, 5, [5]],
    [[5], 1, 6, [5, 6]],
    [[5, 6], 0, 7, [7, 6]],
    [[5, 6], 1, 5, [5]],
    [[5, 6], 0, 6, [6]],
    [[5, 6], 0, null, [6]],
    [[5, 6], 1, null, [5]],
    [[5], 1, null, [5]],
  ] as const)('%j with select %i set to %s gives %j', (current, slot, id, expected) => {
    expect(setServiceMan(current, slot, id)).toEqual(expected);
  });
});
