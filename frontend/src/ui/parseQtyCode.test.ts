import { describe, expect, it } from 'vitest';

import { parseQtyCode } from './parseQtyCode';

describe('parseQtyCode', () => {
  it.each([
    ['A100', 1000, 'A100'],
    ['  oil filter  ', 1000, 'oil filter'],
    ['3*A100', 3000, 'A100'],
    ['2.5 x oil', 2500, 'oil'],
    [' 2 X  oil filter  ', 2000, 'oil filter'],
    ['1.125*w', 1125, 'w'],
    // The number runs as far as the first x: the rest is the code.
    ['12x34', 12000, '34'],
    ['1*12x34', 1000, '12x34'],
    // Not quantity forms: the whole text is the code, one unit.
    ['0*A100', 1000, '0*A100'],
    ['3x', 1000, '3x'],
    ['x3', 1000, 'x3'],
    ['3*', 1000, '3*'],
    ['1.2345*A100', 1000, '1.2345*A100'],
    ['-2*A100', 1000, '-2*A100'],
    ['', 1000, ''],
  ])('%j reads as %i of %j', (text, qtyMilli, code) => {
    expect(parseQtyCode(text)).toEqual({ qtyMilli, code });
  });
});
