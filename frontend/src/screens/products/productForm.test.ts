import { describe, expect, it } from 'vitest';

import type { Category, Module } from '../../bridge/bindings.gen';
import {
  categoryChoices,
  emptyProduct,
  kindsOffered,
  membershipFor,
  newPartNumber,
  percentBpOf,
  reorderMilliOf,
  withKind,
  withPackagePrice,
} from './productForm';

function category(id: number, name: string, parentId: number | null = null, isActive = true): Category {
  return {
    id,
    parentId,
    code: '',
    name,
    name2: '',
    color: '',
    allowPurchase: false,
    commissionKind: 'none',
    commissionValue: 0,
    loyaltyPointsPer100Rupees: 1,
    sortOrder: 0,
    isActive,
    products: 0,
  };
}

describe('product form rules', () => {
  it.each<[Module[], string[]]>([
    [[], ['stock']],
    [['services'], ['stock', 'service']],
    [['wash_packages'], ['stock', 'package', 'membership']],
    [
      ['services', 'wash_packages'],
      ['stock', 'service', 'package', 'membership'],
    ],
  ])('modules %j offer the kinds %j', (modules, kinds) => {
    expect(kindsOffered(modules)).toEqual(kinds);
  });

  it.each([
    ['2.5', 2500],
    ['-3', 3000],
    ['1 200', 1200000],
    ['abc', 0],
    ['', 0],
    ['1.2.3', 0],
  ])('"Reorder at" typed as %j stores %d', (text, milli) => {
    expect(reorderMilliOf(text)).toBe(milli);
  });

  it.each([
    ['12.5', 1250],
    ['7', 700],
    ['x', 0],
  ])('a commission percent typed as %j stores %d basis points', (text, bp) => {
    expect(percentBpOf(text)).toBe(bp);
  });

  it('starts a package with one car price at the sale price, and keeps it when the kind changes back', () => {
    const priced = { ...emptyProduct(), retailPricePaisa: 150000 };
    const pack = withKind(priced, 'package');
    expect(pack.packagePrices).toEqual([{ vehicleType: 'car', pricePaisa: 150000 }]);
    expect(withKind(pack, 'stock').packagePrices).toEqual(pack.packagePrices);
    const withBike = { ...priced, packagePrices: [{ vehicleType: 'bike', pricePaisa: 50000 }] };
    expect(withKind(withBike, 'package').packagePrices).toEqual(withBike.packagePrices);
  });

  it('replaces a vehicle type price at the end of the list and removes it when cleared', () => {
    const start = [
      { vehicleType: 'car', pricePaisa: 100 },
      { vehicleType: 'bike', pricePaisa: 50 },
    ];
    expect(withPackagePrice(start, 'car', 120)).toEqual([start[1], { vehicleType: 'car', pricePaisa: 120 }]);
    expect(withPackagePrice(start, 'car', null)).toEqual([start[1]]);
    expect(withPackagePrice(start, 'van', 90)).toEqual([...start, { vehicleType: 'van', pricePaisa: 90 }]);
  });

  // legend: chosen kind, current plan, plan after
  it.each([
    ['', { kind: 'count', washes: 8, days: 60 }, null],
    ['count', null, { kind: 'count', washes: 5, days: null }],
    ['period', null, { kind: 'period', washes: null, days: 30 }],
    ['period', { kind: 'count', washes: 8, days: 60 }, { kind: 'period', washes: null, days: 60 }],
    ['count', { kind: 'period', washes: null, days: 45 }, { kind: 'count', washes: 5, days: 45 }],
  ] as const)('choosing %j over %j gives %j', (kind, current, plan) => {
    expect(membershipFor(kind, current)).toEqual(plan);
  });

  it('names the first part number a part and the next ones alternates', () => {
    expect(newPartNumber([])).toEqual({ kind: 'part', number: '' });
    expect(newPartNumber([{ kind: 'oem', number: 'X1' }])).toEqual({ kind: 'alternate', number: '' });
  });

  it('offers active categories and the chosen one, each parent followed by its own sub-categories', () => {
    const list = [
      category(1, 'Oils'),
      category(2, 'Filters'),
      category(3, 'Old', null, false),
      category(4, 'Synthetic', 1),
      category(5, 'Gone', 1, false),
    ];
    expect(categoryChoices(list, null).map((c) => c.name)).toEqual(['Oils', 'Synthetic', 'Filters']);
    expect(categoryChoices(list, 5).map((c) => c.name)).toEqual(['Oils', 'Synthetic', 'Gone', 'Filters']);
  });
});
