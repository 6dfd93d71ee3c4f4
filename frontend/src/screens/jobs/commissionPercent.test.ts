import { describe, expect, it } from 'vitest';

import { percentText, percentToBp } from './commissionPercent';

describe('labour commission as a percentage', () => {
  it.each([
    [1250, '12.5'],
    [1000, '10'],
    [1234, '12.34'],
    [5, '0.05'],
    [0, '0'],
    [10000, '100'],
  ])('shows %i basis points as "%s"', (bp, text) => {
    expect(percentText(bp)).toBe(text);
  });

  it.each([
    ['12.345', 1235],
    ['12.344', 1234],
    ['0.005', 1],
    ['10', 1000],
    [' 7.5 ', 750],
    ['.5', 50],
    ['100', 10000],
    ['100.000', 10000],
    ['', 0],
    ['   ', 0],
  ])('reads "%s" as %i basis points', (text, bp) => {
    expect(percentToBp(text)).toBe(bp);
  });

  it.each(['150', '100.001', '-1', 'abc', '.', '1e2', '12,5', '1.2.3'])('refuses "%s"', (text) => {
    expect(percentToBp(text)).toBeNull();
  });
});
