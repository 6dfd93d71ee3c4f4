import { describe, expect, it } from 'vitest';

import type { DraftLine, InvoiceSettings } from '../../bridge/bindings.gen';
import { productRow } from '../../testing/productRow';
import { isLabourLine, labourLine, lineFromProduct, mergeLine, newCart, tyrePositionsFor } from './cart';

const settings = (shippingEnabled: boolean) => ({ shippingEnabled, shippingDefaultPaisa: 25000 }) as InvoiceSettings;
const carton = productRow({ saleUnitId: 7, salePricePaisa: 5_200_000 });

describe('newCart', () => {
  it('starts a walk-in cash bill in the given layout with no lines', () => {
    const cart = newCart('retail');
    expect(cart).toMatchObject({ layout: 'retail', customerId: null, lines: [], payments: [], invoiceDiscountKind: 'none', shippingPaisa: 0 });
    expect(cart).not.toHaveProperty('couponCode');
  });

  it('starts delivery at the usual charge only while delivery is switched on', () => {
    expect(newCart('service', settings(true)).shippingPaisa).toBe(25000);
    expect(newCart('service', settings(false)).shippingPaisa).toBe(0);
  });
});

describe('lineFromProduct', () => {
  it.each([
    ['stock', 'product'],
    ['service', 'service'],
    ['package', 'package'],
    ['membership', 'membership'],
  ] as const)('a %s row makes a %s line', (kind, lineKind) => {
    expect(lineFromProduct(productRow({ kind }), 1000, false, null).kind).toBe(lineKind);
  });

  it('sells at the retail price, never the discounted one, and leaves per-line extras out', () => {
    const line = lineFromProduct(productRow({ discountedPricePaisa: 400000 }), 2000, false, null);
    expect(line).toEqual({
      kind: 'product',
      variantId: 11,
      freeServiceId: null,
      qtyMilli: 2000,
      saleUnitId: null,
      unitPricePaisa: 450000,
      discountedPricePaisa: null,
      lineDiscountPaisa: 0,
      vehicleType: null,
      serials: [],
      batchId: null,
    });
  });

  it('starts a stock item in the unit the counter offers first, at that price', () => {
    expect(lineFromProduct(carton, 1000, false, null)).toMatchObject({ saleUnitId: 7, unitPricePaisa: 5_200_000 });
    // Only stock items are sold in another unit, and only with a price for it.
    expect(lineFromProduct({ ...carton, kind: 'service' }, 1000, false, null).saleUnitId).toBeNull();
    expect(lineFromProduct({ ...carton, salePricePaisa: null }, 1000, false, null)).toMatchObject({ saleUnitId: null, unitPricePaisa: 450000 });
  });

  it('turns a buy-back into a negative base-unit line', () => {
    expect(lineFromProduct(carton, 2000, true, null)).toMatchObject({ kind: 'buyback', qtyMilli: -2000, saleUnitId: null, unitPricePaisa: 450000 });
    expect(lineFromProduct(carton, -2000, true, null).qtyMilli).toBe(-2000);
  });

  it('prices a wash package for the chosen vehicle type, a car when none is chosen', () => {
    const wash = productRow({ kind: 'package' });
    expect(lineFromProduct(wash, 1000, false, 'suv').vehicleType).toBe('suv');
    expect(lineFromProduct(wash, 1000, false, null).vehicleType).toBe('car');
    expect(lineFromProduct(productRow(), 1000, false, 'suv').vehicleType).toBeNull();
  });
});

describe('labour lines', () => {
  it('are services without a product or free service, credited to the given mechanic', () => {
    const line = labourLine(4);
    expect(line).toMatchObject({
      kind: 'service',
      variantId: null,
      freeServiceId: null,
      qtyMilli: 1000,
      unitPricePaisa: 0,
      staffId: 4,
      description: '',
    });
    expect(isLabourLine(line)).toBe(true);
    expect(isLabourLine(lineFromProduct(productRow({ kind: 'service' }), 1000, false, null))).toBe(false);
    expect(isLabourLine({ ...line, freeServiceId: 2 })).toBe(false);
  });
});

describe('tyrePositionsFor', () => {
  it.each([
    ['bike', ['F', 'R']],
    ['car', ['FL', 'FR', 'RL', 'RR', 'SPARE']],
    [null, ['FL', 'FR', 'RL', 'RR', 'SPARE']],
  ])('%s', (type, positions) => {
    expect(tyrePositionsFor(type)).toEqual(positions);
  });
});

describe('mergeLine', () => {
  const oil = lineFromProduct(productRow(), 1000, false, null);
  const other = lineFromProduct(productRow({ variantId: 12 }), 1000, false, null);

  it('adds a repeat scan to the first line of the same item, copying the list', () => {
    const lines = [other, oil];
    const result = mergeLine(lines, oil);
    expect(result.index).toBe(1);
    expect(result.lines.map((l) => l.qtyMilli)).toEqual([1000, 2000]);
    expect(lines[1].qtyMilli).toBe(1000);
  });

  const cases: [string, DraftLine, DraftLine][] = [
    ['a line with its own discount', { ...oil, lineDiscountPaisa: 500 }, oil],
    ['a line with a discounted price', { ...oil, discountedPricePaisa: 400000 }, oil],
    ['another sale unit', oil, lineFromProduct(carton, 1000, false, null)],
    [
      'a wash package',
      lineFromProduct(productRow({ kind: 'package' }), 1000, false, null),
      lineFromProduct(productRow({ kind: 'package' }), 1000, false, null),
    ],
    ['a buy-back against a sale', oil, lineFromProduct(productRow(), 1000, true, null)],
    ['a labour line', labourLine(null), labourLine(null)],
  ];
  it.each(cases)('appends instead of merging into %s', (_, existing, added) => {
    const result = mergeLine([existing], added);
    expect(result).toEqual({ lines: [existing, added], index: 1 });
  });

  it('merges buy-backs of the same item with each other', () => {
    const back = lineFromProduct(productRow(), 1000, true, null);
    expect(mergeLine([oil, back], back)).toEqual({ lines: [oil, { ...back, qtyMilli: -2000 }], index: 1 });
  });

  it('treats a missing sale unit as the base unit', () => {
    const { saleUnitId: _, ...noUnit } = oil;
    expect(mergeLine([noUnit], oil).lines).toEqual([{ ...noUnit, qtyMilli: 2000 }]);
  });
});
