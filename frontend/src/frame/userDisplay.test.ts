import { describe, expect, it } from 'vitest';

import { clampFontScale, initials } from './userDisplay';

describe('initials', () => {
  it.each([
    ['Imran', 'I'],
    ['imran khan', 'IK'],
    ['Muhammad Imran Khan', 'MI'],
    ['  ali   raza  ', 'AR'],
    ['', ''],
  ])('%j gives %j', (name, expected) => {
    expect(initials(name)).toBe(expected);
  });
});

describe('clampFontScale', () => {
  it.each([
    [70, 80],
    [80, 80],
    [110, 110],
    [160, 150],
    [Number.NaN, 100],
  ])('%d becomes %d', (pct, expected) => {
    expect(clampFontScale(pct)).toBe(expected);
  });
});
