import { describe, expect, it } from 'vitest';

import { pinDigits } from '../../ui/pinDigits';
import {
  buildSetupInput,
  industryMatches,
  invoiceNumberExample,
  newSetupForm,
  percentToBp,
  rateChars,
  rateText,
  validateSetupStep,
  type SetupForm,
  type SetupStep,
} from './setupForm';

const pkForm = newSetupForm('en-US', 'Asia/Karachi');

// A form that passes every step.
const filled: SetupForm = {
  ...pkForm,
  shop: { ...pkForm.shop, shopName: 'Ali Autos' },
  industry: 'oil_change',
  modules: ['vehicles', 'services', 'credit'],
  adminName: 'Imran',
  adminUsername: 'imran',
  secret: '1234',
  secretConfirm: '1234',
};

describe('newSetupForm', () => {
  it('starts a computer in Asia/Karachi with the Pakistan preset, its wallets and an 18% rate', () => {
    expect(pkForm.region.countryCode).toBe('PK');
    expect(pkForm.region.timezone).toBe('Asia/Karachi');
    expect(pkForm.paymentMethods).toBe('JazzCash, Easypaisa');
    expect(pkForm.gstRate).toBe('18');
    expect(pkForm.gstEnabled).toBe(false);
    expect(pkForm.pageSize).toBe('a5');
  });

  it('starts a computer in the UK without extra methods and at 20%', () => {
    const gb = newSetupForm('en-GB', 'Europe/London');
    expect([gb.region.countryCode, gb.paymentMethods, gb.gstRate]).toEqual(['GB', '', '20']);
  });
});

describe('rateText and percentToBp', () => {
  it.each([
    [1800, '18'],
    [750, '7.5'],
    [0, '0'],
    [1225, '12.25'],
  ])('%d bp reads %s', (bp, text) => {
    expect(rateText(bp)).toBe(text);
    expect(percentToBp(text)).toBe(bp);
  });

  it.each<[string, number | null]>([
    ['', null],
    ['.', null],
    ['abc', null],
    ['1.2.3', null],
    ['-5', null],
    [' 18 ', 1800],
    ['.5', 50],
    ['7.', 700],
    ['0.145', 15],
    ['0.144', 14],
    ['100', 10000],
  ])('%j is %j bp', (text, bp) => {
    expect(percentToBp(text)).toBe(bp);
  });
});

describe('validateSetupStep', () => {
  it.each<SetupStep>(['region', 'shop', 'business', 'modules', 'admin', 'invoice', 'data'])('passes a filled form on %s', (step) => {
    expect(validateSetupStep(step, filled)).toEqual({});
  });

  // legend: step, changes to the filled form, the complaints
  it.each<[SetupStep, Partial<SetupForm>, Record<string, string>]>([
    ['shop', { shop: { ...filled.shop, shopName: '   ' } }, { shopName: 'validation.required' }],
    ['shop', { shop: { ...filled.shop, shopName: 'A'.repeat(300) } }, { shopName: 'validation.tooLong' }],
    ['shop', { shop: { ...filled.shop, shopName: ` ${'ہ'.repeat(80)} ` } }, {}],
    [
      'shop',
      { shop: { ...filled.shop, address: 'x'.repeat(201), ntn: '1'.repeat(31) } },
      { address: 'validation.tooLong', ntn: 'validation.tooLong' },
    ],
    ['admin', { adminName: 'ع'.repeat(61) }, { adminName: 'validation.tooLong' }],
    ['business', { industry: '' }, { industry: 'validation.required' }],
    ['admin', { adminName: ' ' }, { adminName: 'validation.required' }],
    ['admin', { adminUsername: ' Cashier ' }, {}],
    ['admin', { adminUsername: 'ab' }, { adminUsername: 'validation.usernameFormat' }],
    ['admin', { adminUsername: 'ali raza' }, { adminUsername: 'validation.usernameFormat' }],
    ['admin', { adminUsername: 'a'.repeat(33) }, { adminUsername: 'validation.usernameFormat' }],
    ['admin', { secret: '123', secretConfirm: '123' }, { secret: 'validation.pinFormat' }],
    ['admin', { secretConfirm: '' }, { secretConfirm: 'validation.pinMismatch' }],
    ['admin', { secretConfirm: '1235' }, { secretConfirm: 'validation.pinMismatch' }],
    ['admin', { authKind: 'password', secret: 'secret1', secretConfirm: 'secret1' }, {}],
    ['admin', { authKind: 'password', secret: 'short', secretConfirm: 'short' }, { secret: 'validation.passwordFormat' }],
    ['admin', { authKind: 'password', secret: ' secret1', secretConfirm: ' secret1' }, { secret: 'validation.passwordFormat' }],
    ['admin', { authKind: 'password', secret: 'secret1', secretConfirm: '' }, { secretConfirm: 'validation.passwordMismatch' }],
    ['invoice', { invoicePrefix: ' inv-2 ' }, {}],
    ['invoice', { invoicePrefix: '' }, { invoicePrefix: 'validation.prefixFormat' }],
    ['invoice', { invoicePrefix: 'INV/' }, { invoicePrefix: 'validation.prefixFormat' }],
    ['invoice', { invoicePrefix: 'ABCDEFGHIJK' }, { invoicePrefix: 'validation.prefixFormat' }],
    ['invoice', { gstEnabled: true, gstRate: '' }, { gstRate: 'validation.gstRate' }],
    ['invoice', { gstEnabled: true, gstRate: '100.01' }, { gstRate: 'validation.gstRate' }],
    ['invoice', { gstEnabled: true, gstRate: '1..5' }, { gstRate: 'validation.gstRate' }],
    ['invoice', { gstEnabled: true, gstRate: '100' }, {}],
    ['invoice', { gstEnabled: false, gstRate: '' }, {}],
  ])('%s with %j', (step, change, expected) => {
    expect(validateSetupStep(step, { ...filled, ...change })).toEqual(expected);
  });
});

describe('buildSetupInput', () => {
  it('sends the form field by field, trimmed where the command needs it', () => {
    const input = buildSetupInput({
      ...filled,
      adminName: '  Imran ',
      adminUsername: ' Imran.K ',
      invoicePrefix: ' ali ',
      paymentMethods: 'UPI, , Cash app,',
      serviceCharges: true,
    });
    expect(input).toMatchObject({
      industry: 'oil_change',
      modules: ['vehicles', 'services', 'credit'],
      adminName: 'Imran',
      adminUsername: 'imran.k',
      adminAuthKind: 'pin',
      adminSecret: '1234',
      paymentMethods: ['UPI', 'Cash app'],
      logoDataUrl: null,
      startingData: true,
      invoice: {
        pageSize: 'a5',
        invoicePrefix: 'ALI',
        gstEnabled: false,
        gstMode: 'inclusive',
        serviceChargesEnabled: true,
        creditAllowed: true,
        sellZeroStock: true,
      },
    });
    expect(input).not.toHaveProperty('secretConfirm');
    expect(input.shop.shopName).toBe('Ali Autos');
  });

  it.each<[Partial<SetupForm>, number]>([
    [{ gstEnabled: true, gstRate: '7.5' }, 750],
    [{ gstEnabled: true, gstRate: '18' }, 1800],
    // off: the hidden field is neither shown nor checked, so the preset's rate goes
    [{ gstEnabled: false, gstRate: '' }, 1800],
    [{ gstEnabled: false, gstRate: '999' }, 1800],
    [{ gstEnabled: false, gstRate: '999', region: { ...filled.region, countryCode: 'GB' } }, 2000],
  ])('sends the rate of %j as %d bp', (change, bp) => {
    expect(buildSetupInput({ ...filled, ...change }).invoice.gstRateBp).toBe(bp);
  });
});

describe('small helpers', () => {
  it.each([
    ['', 'INV-2610-00001'],
    [' ali ', 'ALI-2610-00001'],
  ])('the prefix %j gives %s in October 2026', (prefix, expected) => {
    expect(invoiceNumberExample(prefix, new Date(2026, 9, 9))).toBe(expected);
  });

  it.each([
    ['', true],
    ['  OIL ', true],
    ['engine', true],
    ['tyre', false],
  ])('the search %j matches an oil-change card: %s', (search, expected) => {
    expect(industryMatches(search, 'Oil change', 'Engine oil and filters')).toBe(expected);
  });

  it.each([
    ['12a34', '1234'],
    ['123456', '1234'],
    ['abc', ''],
    ['١٢٣', ''],
  ])('a PIN field keeps %j as %j', (typed, kept) => {
    expect(pinDigits(typed)).toBe(kept);
  });

  it('a rate field keeps only digits and full stops', () => {
    expect(rateChars('abc1,8.5%')).toBe('18.5');
  });
});
