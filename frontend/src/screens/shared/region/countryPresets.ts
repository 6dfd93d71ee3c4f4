// The country presets a shop's regional settings start from, and the guess of the country from
// the computer's own zone and language. A preset fills in every regional value but the zone; the
// owner adjusts the rest by hand afterwards.

import type { RegionalSettings } from '../../../bridge/bindings.gen';
import { systemTimeZone } from '../../../i18n/dates';

export type PresetRegion = Omit<RegionalSettings, 'countryCode' | 'timezone'>;

export interface CountryPreset {
  /** Also the country's name in the catalogue, under `countries.`. */
  code: string;
  region: PresetRegion;
  timezone: string;
  /** The country's usual sales-tax rate, the setup wizard's starting rate. */
  taxRateBp: number;
  /** Non-cash payment methods common in the country. */
  paymentMethods: readonly string[];
}

const presetDefaults: Omit<PresetRegion, 'currencyCode' | 'currencySymbol'> = {
  symbolAfter: false,
  symbolSpace: false,
  moneyDecimals: 2,
  numberFormat: 'comma_dot',
  dateFormat: 'DD/MM/YYYY',
  taxName: 'VAT',
  taxInvoiceTitle: 'Tax invoice',
  taxIdLabel: 'Tax ID',
  taxRegLabel: 'VAT number',
  idDocLabel: 'ID number',
  cashDenominations: [10000, 5000, 2000, 1000, 500, 200, 100, 25, 10, 5, 1],
};

function preset(
  code: string,
  timezone: string,
  taxRateBp: number,
  paymentMethods: string[],
  region: Partial<PresetRegion> & Pick<PresetRegion, 'currencyCode' | 'currencySymbol'>,
): CountryPreset {
  return { code, timezone, taxRateBp, paymentMethods, region: { ...presetDefaults, ...region } };
}

const euroNotes = [50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1];

export const countryPresets: readonly CountryPreset[] = [
  preset('US', 'America/New_York', 0, ['Mobile wallet'], {
    currencyCode: 'USD',
    currencySymbol: '$',
    dateFormat: 'MM/DD/YYYY',
    taxName: 'Sales tax',
    taxIdLabel: 'EIN',
    taxRegLabel: 'Sales tax permit',
  }),
  preset('GB', 'Europe/London', 2000, [], {
    currencyCode: 'GBP',
    currencySymbol: '£',
    taxInvoiceTitle: 'VAT invoice',
    taxIdLabel: 'Company no.',
    cashDenominations: [5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5, 2, 1],
  }),
  preset('DE', 'Europe/Berlin', 1900, [], {
    currencyCode: 'EUR',
    currencySymbol: '€',
    symbolAfter: true,
    symbolSpace: true,
    numberFormat: 'dot_comma',
    taxIdLabel: 'Tax number',
    taxRegLabel: 'VAT ID',
    cashDenominations: euroNotes,
  }),
  preset('FR', 'Europe/Paris', 2000, [], {
    currencyCode: 'EUR',
    currencySymbol: '€',
    symbolAfter: true,
    symbolSpace: true,
    numberFormat: 'space_comma',
    taxIdLabel: 'SIRET',
    cashDenominations: euroNotes,
  }),
  preset('AE', 'Asia/Dubai', 500, [], {
    currencyCode: 'AED',
    currencySymbol: 'AED',
    symbolSpace: true,
    taxIdLabel: 'Trade licence no.',
    taxRegLabel: 'TRN',
    idDocLabel: 'Emirates ID',
    cashDenominations: [100000, 50000, 20000, 10000, 5000, 2000, 1000, 500, 100, 50, 25],
  }),
  preset('SA', 'Asia/Riyadh', 1500, ['mada', 'STC Pay'], {
    currencyCode: 'SAR',
    currencySymbol: 'SAR',
    symbolSpace: true,
    taxIdLabel: 'CR number',
    idDocLabel: 'ID / Iqama no.',
    cashDenominations: [50000, 20000, 10000, 5000, 1000, 500, 100, 50, 25, 10, 5],
  }),
  preset('IN', 'Asia/Kolkata', 1800, ['UPI'], {
    currencyCode: 'INR',
    currencySymbol: '₹',
    numberFormat: 'indian',
    taxName: 'GST',
    taxInvoiceTitle: 'Tax Invoice',
    taxIdLabel: 'PAN',
    taxRegLabel: 'GSTIN',
    cashDenominations: [50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100],
  }),
  preset('PK', 'Asia/Karachi', 1800, ['JazzCash', 'Easypaisa'], {
    currencyCode: 'PKR',
    currencySymbol: 'Rs.',
    symbolSpace: true,
    moneyDecimals: 0,
    dateFormat: 'DD-MM-YYYY',
    taxName: 'GST',
    taxInvoiceTitle: 'Sales Tax Invoice',
    taxIdLabel: 'NTN',
    taxRegLabel: 'GST no.',
    idDocLabel: 'CNIC',
    cashDenominations: [500000, 100000, 50000, 10000, 5000, 2000, 1000, 500, 200, 100],
  }),
  preset('BD', 'Asia/Dhaka', 1500, ['bKash', 'Nagad'], {
    currencyCode: 'BDT',
    currencySymbol: '৳',
    moneyDecimals: 0,
    numberFormat: 'indian',
    taxIdLabel: 'TIN',
    taxRegLabel: 'BIN',
    idDocLabel: 'NID',
    cashDenominations: [100000, 50000, 20000, 10000, 5000, 2000, 1000, 500, 200, 100],
  }),
  preset('KE', 'Africa/Nairobi', 1600, ['M-Pesa'], {
    currencyCode: 'KES',
    currencySymbol: 'KSh',
    symbolSpace: true,
    taxIdLabel: 'KRA PIN',
    cashDenominations: [100000, 50000, 20000, 10000, 5000, 2000, 1000, 500, 100],
  }),
  preset('NG', 'Africa/Lagos', 750, ['Mobile money', 'POS transfer'], {
    currencyCode: 'NGN',
    currencySymbol: '₦',
    taxIdLabel: 'TIN',
    idDocLabel: 'NIN',
    cashDenominations: [100000, 50000, 20000, 10000, 5000, 2000, 1000, 500],
  }),
  preset('ZA', 'Africa/Johannesburg', 1500, ['SnapScan'], {
    currencyCode: 'ZAR',
    currencySymbol: 'R',
    numberFormat: 'space_comma',
    dateFormat: 'YYYY-MM-DD',
    taxIdLabel: 'Company reg. no.',
    cashDenominations: [20000, 10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10],
  }),
  preset('CA', 'America/Toronto', 1300, ['Interac'], {
    currencyCode: 'CAD',
    currencySymbol: '$',
    dateFormat: 'YYYY-MM-DD',
    taxName: 'Sales tax',
    taxIdLabel: 'Business no.',
    taxRegLabel: 'GST/HST no.',
    cashDenominations: [10000, 5000, 2000, 1000, 500, 200, 100, 25, 10, 5],
  }),
  preset('AU', 'Australia/Sydney', 1000, ['EFTPOS'], {
    currencyCode: 'AUD',
    currencySymbol: '$',
    taxName: 'GST',
    taxIdLabel: 'ABN',
    taxRegLabel: 'ACN',
    cashDenominations: [10000, 5000, 2000, 1000, 500, 200, 100, 50, 20, 10, 5],
  }),
  preset('MY', 'Asia/Kuala_Lumpur', 800, ['DuitNow QR', "Touch 'n Go eWallet"], {
    currencyCode: 'MYR',
    currencySymbol: 'RM',
    taxName: 'SST',
    taxIdLabel: 'Business reg. no.',
    taxRegLabel: 'SST no.',
    idDocLabel: 'MyKad no.',
    cashDenominations: [10000, 5000, 2000, 1000, 500, 100, 50, 20, 10, 5],
  }),
  preset('PH', 'Asia/Manila', 1200, ['GCash', 'Maya'], {
    currencyCode: 'PHP',
    currencySymbol: '₱',
    dateFormat: 'MM/DD/YYYY',
    taxInvoiceTitle: 'Sales invoice',
    taxIdLabel: 'TIN',
    taxRegLabel: 'VAT reg. no.',
    cashDenominations: [100000, 50000, 20000, 10000, 5000, 2000, 1000, 500, 100, 25],
  }),
  preset('OTHER', 'UTC', 0, ['Mobile wallet'], {
    currencyCode: 'USD',
    currencySymbol: '$',
    taxName: 'Tax',
    taxRegLabel: 'Tax reg. no.',
  }),
];

/** Zones that name one country outright. */
export const timeZoneCountries: Readonly<Record<string, string>> = {
  'Asia/Karachi': 'PK',
  'Asia/Kolkata': 'IN',
  'Asia/Calcutta': 'IN',
  'Asia/Dhaka': 'BD',
  'Asia/Dubai': 'AE',
  'Asia/Riyadh': 'SA',
  'Africa/Nairobi': 'KE',
  'Africa/Lagos': 'NG',
  'Africa/Johannesburg': 'ZA',
  'Europe/London': 'GB',
  'Europe/Berlin': 'DE',
  'Europe/Paris': 'FR',
  'Asia/Kuala_Lumpur': 'MY',
  'Asia/Manila': 'PH',
};

const otherPreset = countryPresets[countryPresets.length - 1];

/** The preset of a country code in any case; "OTHER" when no preset has it. */
export function findCountryPreset(code: string): CountryPreset {
  const wanted = code.toUpperCase();
  return countryPresets.find((p) => p.code === wanted) ?? otherPreset;
}

/** A whole regional record from a preset; the given zone wins over the preset's own. */
export function regionFromCountry(code: string, timezone: string = systemTimeZone()): RegionalSettings {
  const p = findCountryPreset(code);
  return {
    ...p.region,
    cashDenominations: [...p.region.cashDenominations],
    countryCode: p.code,
    timezone: timezone || p.timezone,
  };
}

/** The country a computer is most likely in, from its zone first and its language second. */
export function guessCountry(languageTag: string, timezone: string = systemTimeZone()): string {
  if (Object.hasOwn(timeZoneCountries, timezone)) return timeZoneCountries[timezone];
  if (timezone.startsWith('Australia/')) return 'AU';
  const region = /[-_]([A-Za-z]{2})(?=$|[-_])/.exec(languageTag)?.[1]?.toUpperCase();
  if (region && region !== 'OTHER' && countryPresets.some((p) => p.code === region)) return region;
  if (timezone.startsWith('America/')) return 'US';
  return 'OTHER';
}
