import { afterEach, describe, expect, it } from 'vitest';

import type { DiscountLimitKind } from '../../bridge/bindings.gen';
import { applyRegional, regionalDefaults } from '../../i18n/regional';
import { bpToPercentText, percentToBp } from '../../lib/percent';
import { limitText, limitValue, secretAcceptable } from './discountLimit';

afterEach(() => applyRegional(regionalDefaults));

describe('percentToBp', () => {
  it.each([
    ['12.5', 1250],
    ['17.5', 1750],
    ['0.145', 15],
    ['0.144', 14],
    ['1.005', 101],
    ['100', 10000],
    ['.5', 50],
    [' 3 ', 300],
    ['-2', -200],
    ['1e1', 1000],
    ['1e2', 10000],
    ['12,5', null],
    ['17,5', null],
    ['', null],
    ['  ', null],
    ['.', null],
    ['7a', null],
    ['Infinity', null],
    ['1e300', null],
  ])('reads %j as %j basis points', (text, bp) => {
    expect(percentToBp(text)).toBe(bp);
  });

  it.each([
    [1050, '10.5'],
    [1200, '12'],
    [1234, '12.34'],
    [5, '0.05'],
    [0, '0'],
  ])('writes %i basis points as %j', (bp, text) => {
    expect(bpToPercentText(bp)).toBe(text);
  });
});

describe('discount limit', () => {
  it.each<[DiscountLimitKind, number, string]>([
    ['amount', 150000, '1500'],
    ['amount', 150050, '1500.50'],
    ['percent', 1050, '10.5'],
    ['none', 0, ''],
  ])('a stored %s limit of %i starts as %j', (kind, value, text) => {
    expect(limitText(kind, value)).toBe(text);
  });

  it.each<[DiscountLimitKind, string, number | null]>([
    ['none', 'anything', 0],
    ['amount', '1,500', 150000],
    ['amount', 'abc', null],
    ['amount', '', null],
    ['percent', '12.5', 1250],
    ['percent', '100', 10000],
    ['percent', '0', 0],
    ['percent', '101', null],
    ['percent', '-1', null],
    ['percent', '  ', null],
    ['percent', '12,5', null],
    ['percent', '1e1', 1000],
  ])('a %s limit typed %j sends %j', (kind, text, value) => {
    expect(limitValue(kind, text)).toBe(value);
  });
});

describe('secretAcceptable', () => {
  it.each([
    ['pin', '1234', true],
    ['pin', '123', false],
    ['pin', '12a4', false],
    ['password', 'secret', true],
    ['password', 'short', false],
  ] as const)('a %s %j is acceptable: %s', (kind, secret, ok) => {
    expect(secretAcceptable(kind, secret)).toBe(ok);
  });
});
