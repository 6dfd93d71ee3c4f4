// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';

import { installBridge } from '../../../testing/fakeBridge';
import {
  payNowOf,
  poInputOf,
  purchaseLineFromProduct,
  purchaseTotals,
  withUnit,
  emptyPurchaseForm,
  lineAmount,
  type PurchaseLineUnit,
} from './purchaseLine';
import { productDetail, purchaseLine } from './purchaseTestKit';

afterEach(() => {
  delete window.__TDM_IPC__;
});

const carton: PurchaseLineUnit = { unitId: 5, code: 'ctn', factorMilli: 12_000, isFractional: false };
const base: PurchaseLineUnit = { unitId: null, code: 'pc', factorMilli: 1000, isFractional: false };

describe('purchase line sums', () => {
  // legend: quantity text, cost, line amount
  it.each<[string, number, number]>([
    ['2', 120_000, 240_000],
    ['1.5', 333, 500], // 499.5 rounds half upward
    ['0.001', 499, 0],
    ['abc', 120_000, 0],
    ['', 120_000, 0],
  ])('%s at %d paisa is %d', (qty, pricePaisa, amount) => {
    expect(lineAmount({ qty, pricePaisa })).toBe(amount);
  });

  it('takes the discount off and adds other charges', () => {
    const lines = [purchaseLine({ qty: '2', pricePaisa: 10_000 }), purchaseLine({ qty: '1', pricePaisa: 5_050 })];
    expect(purchaseTotals({ lines, discountPaisa: 1_000, chargesPaisa: 2_500 })).toEqual({ subtotalPaisa: 25_050, totalPaisa: 26_550 });
  });
});

describe('changing the purchase unit', () => {
  // legend: from unit, cost, to unit, new cost
  it.each<[PurchaseLineUnit, number, PurchaseLineUnit, number]>([
    [carton, 120_000, base, 10_000],
    [base, 10_000, carton, 120_000],
    [carton, 100_001, base, 8_333], // 8333.4 rounds down
    [carton, 100_006, base, 8_334], // 8333.8 rounds up
    [carton, 6, base, 1], // half a paisa rounds upward
  ])('from %j at %d paisa', (from, pricePaisa, to, expected) => {
    const line = purchaseLine({ units: [base, carton], unitId: from.unitId, qty: '2', pricePaisa });
    const next = withUnit(line, to.unitId);
    expect(next).toMatchObject({ unitId: to.unitId, pricePaisa: expected, qty: '2' });
  });
});

describe('the record sent', () => {
  it('sends new prices only when they are to be changed, empty dates as none and serials split', () => {
    const form = {
      ...emptyPurchaseForm(2),
      lines: [
        purchaseLine({ qty: '3', updatePrices: false, retailPaisa: 20_000, expiryDate: '', serials: ' A1\nA2, ,A3\n' }),
        purchaseLine({
          qty: 'x',
          unitId: 5,
          updatePrices: true,
          retailPaisa: 20_000,
          discountedPaisa: 19_000,
          expiryDate: '2027-05-31',
          batchNo: 'B7',
        }),
      ],
    };
    const input = poInputOf(form);
    expect(input.lines).toEqual([
      expect.objectContaining({ qtyMilli: 3000, retailPricePaisa: null, discountedPricePaisa: null, expiryDate: null, serials: ['A1', 'A2', 'A3'] }),
      expect.objectContaining({
        qtyMilli: 0,
        unitId: 5,
        retailPricePaisa: 20_000,
        discountedPricePaisa: 19_000,
        expiryDate: '2027-05-31',
        batchNo: 'B7',
        mfgDate: null,
        serials: [],
      }),
    ]);
    expect(input).toMatchObject({ supplierId: 2, warehouseId: null, billImage: { kind: 'keep' } });
  });

  // legend: supplier, typed paid amount, paid sent
  it.each<[number | null, number | null, number]>([
    [2, null, 50_000],
    [2, 0, 0],
    [2, 20_000, 20_000],
    [null, 20_000, 0],
  ])('with supplier %j and paid %j stock in pays %d', (supplierId, paidPaisa, amount) => {
    const form = { ...emptyPurchaseForm(supplierId), paidPaisa, paymentTypeId: 4 };
    expect(payNowOf(form, 50_000)).toEqual({ amountPaisa: amount, paymentTypeId: 4, reference: '' });
  });
});

describe('purchaseLineFromProduct', () => {
  const units = [
    { unitId: 1, code: 'pc', name: 'Piece', isFractional: false, factorMilli: 1000, source: 'base', sellable: true, pricePaisa: 450_000 },
    { unitId: 5, code: 'ctn', name: 'Carton', isFractional: false, factorMilli: 12_000, source: 'conversion', sellable: false, pricePaisa: 0 },
  ];

  it('starts in the base unit with the product cost and prices, then the other units', async () => {
    installBridge({ get_product: () => productDetail({ unitId: 1, hasBatches: true }), product_units: () => units });
    const line = await purchaseLineFromProduct({ id: 1, variantId: 11, name: 'Engine oil 4L' }, 2500, new Map([[1, 'pc']]));
    expect(line).toMatchObject({
      unitId: null,
      qty: '2.5',
      pricePaisa: 400_000,
      retailPaisa: 450_000,
      updatePrices: false,
      hasBatches: true,
      baseUnit: 'pc',
    });
    expect(line.units).toEqual([
      { unitId: null, code: 'pc', factorMilli: 1000, isFractional: false },
      { unitId: 5, code: 'ctn', factorMilli: 12_000, isFractional: false },
    ]);
  });

  it('buys in the base unit only when the units cannot be read', async () => {
    installBridge({
      get_product: () => productDetail({ unitId: null }),
      product_units: () => {
        throw { code: 'internal', messageKey: 'errors.internal' };
      },
    });
    const line = await purchaseLineFromProduct({ id: 1, variantId: 11, name: 'Engine oil 4L' }, 1000, new Map());
    expect(line.units).toEqual([{ unitId: null, code: '', factorMilli: 1000, isFractional: true }]);
  });
});
