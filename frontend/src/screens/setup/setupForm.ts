// The setup wizard's one form: its defaults for the guessed country, the checks of each step and
// the record that `complete_setup` receives. Nothing is stored before the last step, so all the
// wizard's knowledge of what is valid lives here.

import type { AuthKind, GstMode, PageSize, RegionalSettings, SetupInput, ShopProfile } from '../../bridge/bindings.gen';
import { shopProfileLimits, textLimits } from '../../bridge/textLimits';
import { systemTimeZone } from '../../i18n/dates';
import { findCountryPreset, guessCountry, regionFromCountry } from '../shared/region/countryPresets';

export const setupSteps = ['region', 'shop', 'business', 'modules', 'admin', 'invoice', 'data'] as const;
export type SetupStep = (typeof setupSteps)[number];

export interface SetupForm {
  region: RegionalSettings;
  paymentMethods: string;
  shop: ShopProfile;
  logoDataUrl: string | null;
  industry: string;
  modules: string[];
  adminName: string;
  adminUsername: string;
  authKind: AuthKind;
  secret: string;
  secretConfirm: string;
  pageSize: PageSize;
  invoicePrefix: string;
  gstEnabled: boolean;
  /** Percent as typed: digits and full stops only. */
  gstRate: string;
  gstMode: GstMode;
  serviceCharges: boolean;
  creditAllowed: boolean;
  sellZeroStock: boolean;
  startingData: boolean;
}

export type SetupField = keyof SetupForm | keyof ShopProfile;

/** Field name to the translation key of its complaint. */
export type SetupErrors = Partial<Record<SetupField, string>>;

export const emptyShopProfile: ShopProfile = {
  shopName: '',
  ownerName: '',
  branchName: '',
  city: '',
  address: '',
  phone: '',
  phone2: '',
  email: '',
  ntn: '',
  gstNumber: '',
  tagline: '',
  footerText: '',
  bankDetails: '',
};

export const setupFormDefaults: SetupForm = {
  region: regionFromCountry('OTHER', 'UTC'),
  paymentMethods: '',
  shop: emptyShopProfile,
  logoDataUrl: null,
  industry: '',
  modules: [],
  adminName: '',
  adminUsername: '',
  authKind: 'pin',
  secret: '',
  secretConfirm: '',
  pageSize: 'a5',
  invoicePrefix: 'INV',
  gstEnabled: false,
  gstRate: '0',
  gstMode: 'inclusive',
  serviceCharges: false,
  creditAllowed: true,
  sellZeroStock: true,
  startingData: true,
};

/** A rate in basis points as the percent text the wizard shows ("18", "7.5", "0"). */
export function rateText(bp: number): string {
  const whole = Math.trunc(bp / 100);
  const rest = String(Math.abs(bp % 100))
    .padStart(2, '0')
    .replace(/0+$/, '');
  return rest ? `${whole}.${rest}` : String(whole);
}

/** Typed percent to whole basis points, half rounded up; null when it is not a plain number. */
export function percentToBp(text: string): number | null {
  const m = /^(\d*)(?:\.(\d*))?$/.exec(text.trim());
  if (!m || (m[1] === '' && !m[2])) return null;
  const fraction = (m[2] ?? '').padEnd(3, '0');
  const bp = Number(m[1] || '0') * 100 + Number(fraction.slice(0, 2));
  return Number(fraction[2]) >= 5 ? bp + 1 : bp;
}

/** The payment methods and the tax rate a country preset suggests. */
export function presetStart(countryCode: string): Pick<SetupForm, 'paymentMethods' | 'gstRate'> {
  const p = findCountryPreset(countryCode);
  return { paymentMethods: p.paymentMethods.join(', '), gstRate: rateText(p.taxRateBp) };
}

/** The form for a computer with this language and zone: the guessed country's preset. */
export function newSetupForm(languageTag: string, timezone: string = systemTimeZone()): SetupForm {
  const country = guessCountry(languageTag, timezone);
  return { ...setupFormDefaults, region: regionFromCountry(country, timezone), ...presetStart(country) };
}

const usernamePattern = /^[a-z0-9._-]{3,32}$/;

/** True when the trimmed text has more characters than the native side stores. */
function tooLong(text: string, limit: number): boolean {
  return [...text.trim()].length > limit;
}

const prefixPattern = /^[A-Za-z0-9-]{1,10}$/;

/** The complaints of one step; an empty record lets the wizard go on. */
export function validateSetupStep(step: SetupStep, form: SetupForm): SetupErrors {
  const errors: SetupErrors = {};
  switch (step) {
    case 'shop':
      for (const field of Object.keys(shopProfileLimits) as (keyof ShopProfile)[]) {
        if (tooLong(form.shop[field], shopProfileLimits[field])) errors[field] = 'validation.tooLong';
      }
      if (form.shop.shopName.trim() === '') errors.shopName = 'validation.required';
      break;
    case 'business':
      if (form.industry === '') errors.industry = 'validation.required';
      break;
    case 'admin': {
      const pin = form.authKind === 'pin';
      if (form.adminName.trim() === '') errors.adminName = 'validation.required';
      if (tooLong(form.adminName, textLimits.userName)) errors.adminName = 'validation.tooLong';
      if (!usernamePattern.test(form.adminUsername.trim().toLowerCase())) errors.adminUsername = 'validation.usernameFormat';
      if (pin && !/^[0-9]{4}$/.test(form.secret)) errors.secret = 'validation.pinFormat';
      if (!pin && (form.secret.length < 6 || /^\s|\s$/.test(form.secret))) errors.secret = 'validation.passwordFormat';
      if (form.secretConfirm !== form.secret) {
        errors.secretConfirm = pin ? 'validation.pinMismatch' : 'validation.passwordMismatch';
      }
      break;
    }
    case 'invoice': {
      if (!prefixPattern.test(form.invoicePrefix.trim())) errors.invoicePrefix = 'validation.prefixFormat';
      const bp = percentToBp(form.gstRate);
      if (form.gstEnabled && (bp === null || bp > 10000)) errors.gstRate = 'validation.gstRate';
      break;
    }
    default:
      break;
  }
  return errors;
}

/**
 * The record `complete_setup` receives. While tax invoices are off the rate field is hidden and
 * unchecked, so the country preset's rate is sent instead of whatever the hidden field holds.
 */
export function buildSetupInput(form: SetupForm): SetupInput {
  const rate = form.gstEnabled ? (percentToBp(form.gstRate) ?? 0) : findCountryPreset(form.region.countryCode).taxRateBp;
  return {
    region: form.region,
    paymentMethods: form.paymentMethods
      .split(',')
      .map((m) => m.trim())
      .filter((m) => m !== ''),
    shop: form.shop,
    logoDataUrl: form.logoDataUrl,
    industry: form.industry,
    modules: form.modules,
    adminName: form.adminName.trim(),
    adminUsername: form.adminUsername.trim().toLowerCase(),
    adminAuthKind: form.authKind,
    adminSecret: form.secret,
    invoice: {
      pageSize: form.pageSize,
      invoicePrefix: form.invoicePrefix.trim().toUpperCase(),
      gstEnabled: form.gstEnabled,
      gstRateBp: rate,
      gstMode: form.gstMode,
      serviceChargesEnabled: form.serviceCharges,
      creditAllowed: form.creditAllowed,
      sellZeroStock: form.sellZeroStock,
    },
    startingData: form.startingData,
  };
}

/** What an invoice number will look like: prefix, year and month of the computer's date, first number. */
export function invoiceNumberExample(prefix: string, today: Date = new Date()): string {
  const shown = prefix.trim().toUpperCase() || 'INV';
  const yy = String(today.getFullYear() % 100).padStart(2, '0');
  const mm = String(today.getMonth() + 1).padStart(2, '0');
  return `${shown}-${yy}${mm}-00001`;
}

/** True when a business type's name and description hold the search text (any case). */
export function industryMatches(search: string, name: string, description: string): boolean {
  const wanted = search.trim().toLowerCase();
  return wanted === '' || `${name} ${description}`.toLowerCase().includes(wanted);
}

/** Only digits and full stops: what the tax-rate field keeps of typed text. */
export function rateChars(text: string): string {
  return text.replace(/[^0-9.]/g, '');
}
