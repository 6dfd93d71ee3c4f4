// The shop's regional settings as the page holds them: the record in force (`currentRegional`),
// the defaults used until the first status record arrives, and the translation variables that
// carry the shop's tax, ID and currency words into every translated text.
//
// Invariant: `translationVariables` is one object for the page's whole life; the translation
// set-up keeps a reference to it, so `applyRegional` overwrites it in place, never replaces it.

import type { RegionalSettings } from '../bridge/bindings.gen';

export type NumberFormatId = 'comma_dot' | 'dot_comma' | 'space_comma' | 'indian';
export type DateFormatId = 'DD-MM-YYYY' | 'DD/MM/YYYY' | 'MM/DD/YYYY' | 'YYYY-MM-DD';

export const regionalDefaults: RegionalSettings = {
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
};

export const numberFormatList: readonly NumberFormatId[] = ['comma_dot', 'dot_comma', 'space_comma', 'indian'];
export const dateFormatList: readonly DateFormatId[] = ['DD-MM-YYYY', 'DD/MM/YYYY', 'MM/DD/YYYY', 'YYYY-MM-DD'];

export interface Separators {
  group: string;
  decimal: string;
  indian: boolean;
}

export function separatorsOf(numberFormat: string): Separators {
  switch (numberFormat) {
    case 'dot_comma':
      return { group: '.', decimal: ',', indian: false };
    case 'space_comma':
      return { group: '\u00a0', decimal: ',', indian: false };
    case 'indian':
      return { group: ',', decimal: '.', indian: true };
    default:
      return { group: ',', decimal: '.', indian: false };
  }
}

export interface RegionalTerms {
  tax: string;
  taxInvoice: string;
  taxId: string;
  taxReg: string;
  idDoc: string;
  cur: string;
  curCode: string;
}

export function regionalTerms(r: RegionalSettings): RegionalTerms {
  return {
    tax: r.taxName,
    taxInvoice: r.taxInvoiceTitle,
    taxId: r.taxIdLabel,
    taxReg: r.taxRegLabel,
    idDoc: r.idDocLabel,
    cur: r.currencySymbol || r.currencyCode,
    curCode: r.currencyCode,
  };
}

let current: RegionalSettings = regionalDefaults;

/** The translation variables every lookup sees; one object, overwritten in place. */
export const translationVariables: RegionalTerms = regionalTerms(regionalDefaults);

/** The record the formatters use when the caller passes none. */
export function currentRegional(): RegionalSettings {
  return current;
}

/**
 * Makes `record` current and rewrites the translation variables from it. Called on every render
 * of the application root, so a record that is the very object applied last is skipped (identity,
 * not content).
 */
export function applyRegional(record: RegionalSettings): void {
  if (record === current) return;
  current = record;
  Object.assign(translationVariables, regionalTerms(record));
}
