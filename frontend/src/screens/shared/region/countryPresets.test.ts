import { describe, expect, it } from 'vitest';

import { en } from '../../../i18n/en';
import { countryPresets, findCountryPreset, guessCountry, regionFromCountry } from './countryPresets';
import { denominationsText, parseDenominations } from './denominations';

describe('countryPresets', () => {
  it('lists 17 presets with OTHER last, each with notes largest first', () => {
    expect(countryPresets).toHaveLength(17);
    expect(countryPresets[16].code).toBe('OTHER');
    for (const p of countryPresets) {
      const notes = p.region.cashDenominations;
      expect([...notes].sort((a, b) => b - a)).toEqual(notes);
    }
  });

  it('has a name in the catalogue for each preset, and no name without a preset', () => {
    expect(Object.keys(en.countries).sort()).toEqual(countryPresets.map((p) => p.code).sort());
  });

  it('spells out Pakistan in full, the defaults overridden', () => {
    expect(regionFromCountry('PK', 'Asia/Karachi')).toEqual({
      countryCode: 'PK',
      currencyCode: 'PKR',
      currencySymbol: 'Rs.',
      symbolAfter: false,
      symbolSpace: true,
      moneyDecimals: 0,
      numberFormat: 'comma_dot',
      dateFormat: 'DD-MM-YYYY',
      timezone: 'Asia/Karachi',
      taxName: 'GST',
      taxInvoiceTitle: 'Sales Tax Invoice',
      taxIdLabel: 'NTN',
      taxRegLabel: 'GST no.',
      idDocLabel: 'CNIC',
      cashDenominations: [500000, 100000, 50000, 10000, 5000, 2000, 1000, 500, 200, 100],
    });
  });

  // legend: code, currency, symbol, after, space, decimals, number format, date format, tax name, rate
  it.each<[string, string, string, boolean, boolean, number, string, string, string, number]>([
    ['US', 'USD', '$', false, false, 2, 'comma_dot', 'MM/DD/YYYY', 'Sales tax', 0],
    ['GB', 'GBP', '£', false, false, 2, 'comma_dot', 'DD/MM/YYYY', 'VAT', 2000],
    ['DE', 'EUR', '€', true, true, 2, 'dot_comma', 'DD/MM/YYYY', 'VAT', 1900],
    ['FR', 'EUR', '€', true, true, 2, 'space_comma', 'DD/MM/YYYY', 'VAT', 2000],
    ['AE', 'AED', 'AED', false, true, 2, 'comma_dot', 'DD/MM/YYYY', 'VAT', 500],
    ['IN', 'INR', '₹', false, false, 2, 'indian', 'DD/MM/YYYY', 'GST', 1800],
    ['BD', 'BDT', '৳', false, false, 0, 'indian', 'DD/MM/YYYY', 'VAT', 1500],
    ['ZA', 'ZAR', 'R', false, false, 2, 'space_comma', 'YYYY-MM-DD', 'VAT', 1500],
    ['MY', 'MYR', 'RM', false, false, 2, 'comma_dot', 'DD/MM/YYYY', 'SST', 800],
    ['OTHER', 'USD', '$', false, false, 2, 'comma_dot', 'DD/MM/YYYY', 'Tax', 0],
  ])('%s', (code, currency, symbol, after, space, decimals, numberFormat, dateFormat, taxName, rate) => {
    const p = findCountryPreset(code);
    expect(p.region).toMatchObject({
      currencyCode: currency,
      currencySymbol: symbol,
      symbolAfter: after,
      symbolSpace: space,
      moneyDecimals: decimals,
      numberFormat,
      dateFormat,
      taxName,
    });
    expect(p.taxRateBp).toBe(rate);
  });
});

describe('findCountryPreset and regionFromCountry', () => {
  it.each([
    ['pk', 'PK'],
    ['PK', 'PK'],
    ['XX', 'OTHER'],
    ['', 'OTHER'],
  ])('%j finds %s', (code, expected) => {
    expect(findCountryPreset(code).code).toBe(expected);
    expect(regionFromCountry(code, 'UTC').countryCode).toBe(expected);
  });

  it('keeps a given zone and falls back to the preset zone for an empty one', () => {
    expect(regionFromCountry('DE', 'Asia/Dubai').timezone).toBe('Asia/Dubai');
    expect(regionFromCountry('DE', '').timezone).toBe('Europe/Berlin');
  });

  it('gives every record its own list of notes', () => {
    const a = regionFromCountry('PK', 'UTC');
    a.cashDenominations.push(1);
    expect(regionFromCountry('PK', 'UTC').cashDenominations).not.toContain(1);
  });
});

describe('guessCountry', () => {
  it.each([
    ['en-US', 'Asia/Karachi', 'PK'],
    ['', 'Asia/Calcutta', 'IN'],
    ['en-CA', 'America/Toronto', 'CA'],
    ['en', 'America/Toronto', 'US'],
    ['es-ES', 'Europe/Madrid', 'OTHER'],
    ['en-GB', 'Australia/Perth', 'AU'],
    ['ur_PK', 'UTC', 'PK'],
    ['zh-Hans-PH', 'UTC', 'PH'],
    ['en-GB', 'Asia/Tokyo', 'GB'],
    ['en-JP', 'Asia/Tokyo', 'OTHER'],
  ])('language %j in zone %s guesses %s', (tag, zone, expected) => {
    expect(guessCountry(tag, zone)).toBe(expected);
  });
});

describe('denominationsText', () => {
  it.each([
    ['PK', '5000 1000 500 100 50 20 10 5 2 1'],
    ['US', '100 50 20 10 5 2 1 0.25 0.10 0.05 0.01'],
    ['DE', '500 200 100 50 20 10 5 2 1 0,50 0,20 0,10 0,05 0,02 0,01'],
  ])('%s reads %s', (code, expected) => {
    expect(denominationsText(regionFromCountry(code, 'UTC'))).toBe(expected);
  });
});

describe('parseDenominations', () => {
  const pk = regionFromCountry('PK', 'UTC');
  const fr = regionFromCountry('FR', 'UTC');
  it.each<[string, ReturnType<typeof regionFromCountry>, number[] | null]>([
    ['20 50 20 100', pk, [10000, 5000, 2000]],
    ['100 50 20 0.25', pk, [10000, 5000, 2000, 25]],
    ['Rs.1,000;500', pk, [100000, 50000]],
    ['Rs. 100', pk, null],
    ['100 0 50', pk, null],
    ['100 -5', pk, null],
    ['100 abc', pk, null],
    ['', pk, null],
    ['   ', pk, null],
    ['500 0,50 1000', fr, [100000, 50000, 50]],
  ])('%j', (text, record, expected) => {
    expect(parseDenominations(text, record)).toEqual(expected);
  });
});
