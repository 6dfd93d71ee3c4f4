import { describe, expect, it } from 'vitest';

import { formatClockAmount } from './clockAmount';

describe('formatClockAmount', () => {
  it.each([
    [1, '1 minute'],
    [6, '6 minutes'],
    [119, '119 minutes'],
    [120, '2 hours'],
    [2879, '47 hours'],
    [2880, '2 days'],
    [4319, '2 days'],
  ])('%d minutes read "%s"', (minutes, expected) => {
    expect(formatClockAmount(minutes)).toBe(expected);
  });
});
