import { describe, expect, it } from 'vitest';

import type { RegionalSettings } from '../bridge/bindings.gen';
import { formatAmount, formatMoney, formatNumber, formatQty, groupDigits, moneyInputText, parseMoney, parseQty } from './format';
import { regionalDefaults } from './regional';

const region = (over: Partial<RegionalSettings> = {}): RegionalSettings => ({ ...regionalDefaults, ...over });
const NBSP = '\u00a0';

describe('groupDigits', () => {
  it.each([
    ['1234567', 'comma_dot', '1,234,567'],
    ['123', 'comma_dot', '123'],
    ['1234567', 'indian', '12,34,567'],
    ['123456', 'indian', '1,23,456'],
    ['100000000', 'indian', '10,00,00,000'],
    ['1234', 'indian', '1,234'],
    ['1234567', 'dot_comma', '1.234.567'],
    ['1234567', 'unknown_id', '1,234,567'],
  ])('%s in %s -> %s', (digits, format, expected) => {
    expect(groupDigits(digits, format)).toBe(expected);
  });
});

describe('formatMoney', () => {
  // legend: paisa, regional overrides, expected text
  it.each<[number, Partial<RegionalSettings>, string]>([
    [123456789, {}, 'Rs. 1,234,567.89'],
    [125000, {}, 'Rs. 1,250'],
    [125050, {}, 'Rs. 1,250.50'],
    [5, {}, 'Rs. 0.05'],
    [-150000, {}, 'Rs. -1,500'],
    [0, {}, 'Rs. 0'],
    [0, { moneyDecimals: 2 }, 'Rs. 0.00'],
    [125000, { moneyDecimals: 2 }, 'Rs. 1,250.00'],
    [-150000, { symbolSpace: false }, '-Rs.1,500'],
    [150000, { symbolAfter: true }, '1,500 Rs.'],
    [-150000, { symbolAfter: true, symbolSpace: false }, '-1,500Rs.'],
    [123456789, { numberFormat: 'dot_comma' }, 'Rs. 1.234.567,89'],
    [123456789, { numberFormat: 'space_comma' }, `Rs. 1${NBSP}234${NBSP}567,89`],
    [123456789, { numberFormat: 'indian' }, 'Rs. 12,34,567.89'],
    [150000, { currencySymbol: '' }, '1,500'],
    [Number.MAX_SAFE_INTEGER, {}, 'Rs. 90,071,992,547,409.91'],
  ])('%d with %o -> %s', (paisa, over, expected) => {
    expect(formatMoney(paisa, region(over))).toBe(expected);
  });

  it('leaves the symbol out in formatAmount', () => {
    expect(formatAmount(-125050, region())).toBe('-1,250.50');
  });
});

describe('formatNumber', () => {
  it.each<[number, number | undefined, string]>([
    [1234.5, undefined, '1,234.5'],
    [12345, undefined, '12,345'],
    [1.5, 2, '1.5'],
    [12.3456, 2, '12.35'],
    [-1234.5, undefined, '-1,234.5'],
    [Number.NaN, undefined, ''],
    [Number.POSITIVE_INFINITY, undefined, ''],
  ])('%d with %s decimals -> %s', (value, decimals, expected) => {
    expect(formatNumber(value, decimals, region())).toBe(expected);
  });

  it('uses the regional marks', () => {
    expect(formatNumber(1234.5, 3, region({ numberFormat: 'dot_comma' }))).toBe('1.234,5');
  });
});

describe('parseMoney', () => {
  // legend: typed text, number format, expected paisa (null = refused)
  it.each<[string, string, number | null]>([
    ['Rs. 1,250', 'comma_dot', 125000],
    ['1,250.5', 'comma_dot', 125050],
    [' Rs.-1,250.75 ', 'comma_dot', -125075],
    ['.5', 'comma_dot', 50],
    ['0.5', 'comma_dot', 50],
    ['1,250/-', 'comma_dot', 125000],
    ['PKR 1,250', 'comma_dot', 125000],
    ["1'250", 'comma_dot', 125000],
    ['12.345', 'comma_dot', null],
    ['abc', 'comma_dot', null],
    ['', 'comma_dot', null],
    ['10.', 'comma_dot', null],
    ['1.234,56', 'dot_comma', 123456],
    ['1.234', 'dot_comma', 123400],
    ['1.23', 'dot_comma', 123],
    ['12.345.678', 'dot_comma', 1234567800],
    ['12,345', 'dot_comma', null],
    ['1 234,5', 'space_comma', 123450],
    [`1${NBSP}234,5`, 'space_comma', 123450],
    ['1.234', 'space_comma', null],
    ['12,34,567.89', 'indian', 123456789],
    ['-0', 'comma_dot', 0],
    ['90071992547409.91', 'comma_dot', Number.MAX_SAFE_INTEGER],
    ['90071992547409.92', 'comma_dot', null],
  ])('%j under %s -> %s', (text, numberFormat, expected) => {
    expect(parseMoney(text, region({ numberFormat }))).toBe(expected);
  });

  it('reads back every amount moneyInputText writes', () => {
    for (const format of ['comma_dot', 'dot_comma', 'space_comma', 'indian']) {
      const r = region({ numberFormat: format });
      for (const paisa of [0, 1, 99, 100, 125050, -5, 123456789]) {
        expect(parseMoney(moneyInputText(paisa, r), r)).toBe(paisa);
      }
    }
  });
});

describe('moneyInputText', () => {
  it.each<[number | null, string, string]>([
    [null, 'comma_dot', ''],
    [125000, 'comma_dot', '1250'],
    [125050, 'comma_dot', '1250.50'],
    [-5, 'comma_dot', '-0.05'],
    [125050, 'dot_comma', '1250,50'],
    [12345678900, 'comma_dot', '123456789'],
  ])('%s under %s -> %j', (paisa, numberFormat, expected) => {
    expect(moneyInputText(paisa, region({ numberFormat, moneyDecimals: 2 }))).toBe(expected);
  });
});

describe('quantities', () => {
  it.each([
    [1500, '1.5'],
    [2000, '2'],
    [-250, '-0.25'],
    [1, '0.001'],
    [0, '0'],
    [1234567, '1234.567'],
  ])('formatQty(%d) -> %s', (milli, expected) => {
    expect(formatQty(milli)).toBe(expected);
  });

  it.each<[string, number | null]>([
    ['1.5', 1500],
    [' 3 ', 3000],
    ['-0.25', -250],
    ['0.001', 1],
    ['1.2345', null],
    ['1,5', null],
    ['.5', null],
    ['+1', null],
    ['10.', null],
    ['', null],
  ])('parseQty(%j) -> %s', (text, expected) => {
    expect(parseQty(text)).toBe(expected);
  });
});
