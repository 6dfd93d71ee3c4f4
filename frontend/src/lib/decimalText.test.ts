import { describe, expect, it } from 'vitest';

import { digitsOrNull, scaledDecimal, scaledText } from './decimalText';

describe('scaledDecimal', () => {
  // legend: text, scale, stored
  it.each<[string, number, number | null]>([
    ['2.5', 3, 2500],
    ['12.5', 2, 1250],
    ['0.0005', 3, 1],
    ['1.0005', 3, 1001],
    ['1.0004', 3, 1000],
    ['.5', 3, 500],
    ['7', 2, 700],
    [' 3 ', 3, 3000],
    ['', 3, null],
    ['.', 3, null],
    ['1,5', 3, null],
    ['-2', 3, null],
    ['1.2.3', 3, null],
    ['99999999999999999', 3, null],
  ])('%j at scale %d stores %j', (text, scale, stored) => {
    expect(scaledDecimal(text, scale)).toBe(stored);
  });

  it.each([
    [1250, 2, '12.5'],
    [1200, 2, '12'],
    [5, 2, '0.05'],
    [2500, 3, '2.5'],
    [0, 3, '0'],
  ])('%d at scale %d reads %j', (value, scale, text) => {
    expect(scaledText(value, scale)).toBe(text);
  });
});

describe('digitsOrNull', () => {
  it.each<[string, number | null]>([
    ['', null],
    ['   ', null],
    ['30', 30],
    ['3a0', 30],
    ['-5', 5],
    ['abc', 0],
  ])('%j gives %j', (text, value) => {
    expect(digitsOrNull(text)).toBe(value);
  });
});
