import { describe, expect, it } from 'vitest';

import '../../../i18n/i18n';
import {
  intervalPresets,
  nextDueKm,
  percentValue,
  presetText,
  vehicleDescription,
  vehicleMileage,
  wholeNumber,
  withDiscountKind,
} from './customerForm';
import { customerDetail, vehicleRecord } from '../../customers/customerTestKit';

describe('customer and vehicle form values', () => {
  // legend: typed text, value sent
  it.each<[string, number | null]>([
    ['', null],
    ['   ', null],
    ['2019', 2019],
    [' 42,000 km', 42000],
    ['abc', 0],
    ['-5', 5],
  ])('reads the whole number %j as %j', (text, value) => {
    expect(wholeNumber(text)).toBe(value);
  });

  // legend: typed percentage, basis points stored
  it.each<[string, number]>([
    ['12.5', 1250],
    ['0.145', 15],
    ['10', 1000],
    ['', 0],
    ['ten', 0],
    ['12,5', 0],
  ])('stores the percentage %j as %d basis points', (text, bp) => {
    expect(percentValue(text)).toBe(bp);
  });

  it('drops the usual discount value when its kind changes, as the unit changes with it', () => {
    const data = { ...customerDetail().data, discountKind: 'percent' as const, maxDiscountValue: 1250 };
    expect(withDiscountKind(data, 'amount')).toMatchObject({ discountKind: 'amount', maxDiscountValue: 0 });
  });

  it('adds the interval to the odometer only when both are there, and names the presets in thousands', () => {
    expect(nextDueKm({ lastOdometerKm: 42000, intervalKm: 5000 })).toBe(47000);
    expect(nextDueKm({ lastOdometerKm: 42000, intervalKm: null })).toBeNull();
    expect(nextDueKm({ lastOdometerKm: null, intervalKm: 5000 })).toBeNull();
    expect(intervalPresets.map(presetText)).toEqual(['3k', '5k', '10k']);
  });

  it('describes a vehicle by make, model and year without empty parts, and ends with the next due or last reading', () => {
    expect(vehicleDescription(vehicleRecord(1, { modelYear: 2019 }).data)).toBe('Toyota Corolla 2019');
    expect(vehicleDescription(vehicleRecord(1, { make: '', model: 'Civic' }).data)).toBe('Civic');
    const due = (km: string) => `due ${km}`;
    expect(vehicleMileage(vehicleRecord(1, { lastOdometerKm: 42000 }, { nextDueKm: 47000 }), due)).toBe('due 47,000');
    expect(vehicleMileage(vehicleRecord(1, { lastOdometerKm: 42000 }), due)).toBe('42,000 km');
    expect(vehicleMileage(vehicleRecord(1), due)).toBe('');
  });
});
