import { describe, expect, it } from 'vitest';

import i18n from '../../i18n/i18n';
import { productRow } from '../../testing/productRow';
import { digitsOrNull, jobCardInput, joinPromised, newJobForm, nextCheckState, partLine, splitPromised } from './jobCardForm';
import { jobView } from './jobTestKit';

describe('the job card form', () => {
  it('starts a new card with the six checks as texts, all ok, half a tank and nothing else', () => {
    expect(newJobForm(3, 0, i18n.t)).toEqual({
      customerId: 3,
      vehicleId: 0,
      odometerKm: null,
      fuelLevel: '1/2',
      complaints: '',
      checklist: ['Spare wheel', 'Jack & tools', 'Documents', 'Stereo', 'Scratches / dents', 'Lights'].map((name) => ({
        name,
        state: 'ok',
      })),
      parts: [],
      labour: [],
      mechanicStaffId: null,
      bay: null,
      promisedAt: null,
      notes: '',
    });
  });

  it('takes back from a saved card only what the native side stores', () => {
    const input = jobCardInput(jobView());
    expect(input.parts).toEqual([{ variantId: 11, qtyMilli: 2000, pricePaisa: 150_000, notes: '' }]);
    expect(input.labour).toEqual([{ description: 'Fit brake pads', mechanicStaffId: 5, hoursMilli: 1500, amountPaisa: 80_000 }]);
    expect(Object.keys(input).sort()).toEqual([
      'bay',
      'checklist',
      'complaints',
      'customerId',
      'fuelLevel',
      'labour',
      'mechanicStaffId',
      'notes',
      'odometerKm',
      'parts',
      'promisedAt',
      'vehicleId',
    ]);
  });

  it.each([
    ['ok', 'attention'],
    ['attention', 'na'],
    ['na', 'ok'],
    ['broken', 'ok'],
  ])('moves a check from %s to %s', (state, next) => {
    expect(nextCheckState(state)).toBe(next);
  });

  it.each([
    ['12345', 12345],
    ['007', 7],
    ['', null],
    ['12a', null],
    ['1.5', null],
    ['-3', null],
    [' 12', null],
  ])('reads the digits-only box "%s" as %s', (text, value) => {
    expect(digitsOrNull(text)).toBe(value);
  });

  it.each([
    ['the retail price', null, 450_000],
    ['the discounted price when there is one', 399_000, 399_000],
  ])('prices a found part at %s', (_, discounted, price) => {
    expect(partLine(productRow({ discountedPricePaisa: discounted }), 2000)).toEqual({
      variantId: 11,
      qtyMilli: 2000,
      pricePaisa: price,
      notes: '',
    });
  });

  it.each([
    [null, '', '', null],
    ['2026-10-09', '2026-10-09', '', '2026-10-09'],
    ['2026-10-09T14:30', '2026-10-09', '14:30', '2026-10-09T14:30'],
  ])('splits the promised time %s into its day and hour and joins them back', (stored, date, time, joined) => {
    expect(splitPromised(stored)).toEqual({ date, time });
    expect(joinPromised(date, time)).toBe(joined);
  });

  it('keeps no hour without a day', () => {
    expect(joinPromised('', '14:30')).toBeNull();
  });
});
