import { describe, expect, it } from 'vitest';

import { readTimeText } from './timeText';

describe('readTimeText', () => {
  it.each([
    ['14:30', '14:30'],
    ['9:05', '09:05'],
    ['1430', '14:30'],
    ['930', '09:30'],
    ['14.30', '14:30'],
    [' 00 00 ', '00:00'],
    ['23:59', '23:59'],
    ['', ''],
    ['   ', ''],
    ['24:00', null],
    ['12:60', null],
    ['2:30 PM', null],
    ['1', null],
    ['14:3', null],
    ['12345', null],
  ])('reads %j as %j', (typed, read) => {
    expect(readTimeText(typed)).toBe(read);
  });
});
