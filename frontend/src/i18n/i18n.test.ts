import { afterEach, describe, expect, it } from 'vitest';

import { CommandError } from '../bridge/CommandError';
import { errorText } from '../bridge/result';
import { en, type CatalogueFamily } from './en';
import i18n from './i18n';
import { applyRegional, regionalDefaults } from './regional';

const t = i18n.t.bind(i18n);

afterEach(() => applyRegional(regionalDefaults));

describe('lookup', () => {
  it('fills the regional words without the caller passing them, and follows a change at once', () => {
    expect(t('errors.gstRate')).toBe('The GST rate must be between 0% and 100%.');
    applyRegional({ ...regionalDefaults, taxName: 'VAT', currencySymbol: '', currencyCode: 'AED' });
    expect(t('errors.gstRate')).toBe('The VAT rate must be between 0% and 100%.');
    expect(t('users.amount')).toBe('Amount (AED)');
  });

  it.each([
    [0, '0 points'],
    [1, '1 point'],
    [2, '2 points'],
  ])('chooses the plural form for a count of %d', (count, expected) => {
    expect(t('loyalty.points', { count })).toBe(expected);
  });

  // legend: key, options, text
  it.each<[string, Record<string, unknown>, string]>([
    ['login.lockedAfterIdle', { count: 1 }, 'Locked after 1 minute without activity. Sign in to continue.'],
    ['login.lockedAfterIdle', { count: 15 }, 'Locked after 15 minutes without activity. Sign in to continue.'],
    ['clock.aheadBody', { days: 1, lastSeen: 'today' }, 'The clock is 1 day ahead of the last time this app was used (today).'],
    ['setup.addedSummary', { categories: 1, services: 2, packages: 1 }, 'Added 1 category, 2 services and 1 package.'],
    ['settings.catalogCounts', { categories: 2, products: 1, services: 0, packages: 1 }, '2 categories · 1 product · 0 services · 1 package'],
    ['settings.defaultsCount', { categories: 1, services: 1, packages: 0, free: 1 }, '1 category, 1 service, 0 packages, 1 free service'],
    ['settings.integrityOk', { count: 1 }, 'Database is healthy and the audit log is intact (1 entry checked).'],
    ['csv.summary', { rows: 1, created: 1, updated: 0 }, '1 row: 1 new, 0 updated'],
    ['csv.vehicles', { count: 1 }, '1 vehicle'],
    ['csv.exported', { count: 1, path: 'a.csv' }, '1 row saved to a.csv'],
    ['pos.heldDefault', { n: 1 }, 'Bill with 1 item'],
    ['purchases.labelsFor', { count: 1, no: 'PO-1' }, '1 label for PO-1'],
  ])('counts in %s take the plural form of the number: %j', (key, options, expected) => {
    expect(t(key, options)).toBe(expected);
  });

  it.each([
    ['bike_shop', 'vehicle', 'Bike'],
    ['bike_shop', 'customer', 'Customer'],
    ['oil_change', 'vehicle', 'Vehicle'],
    ['clothing', 'code', 'Article no.'],
  ])('gives %s the industry word %s = %s through a key list', (industry, word, expected) => {
    expect(t([`terms.${industry}.${word}`, `terms.default.${word}`])).toBe(expected);
  });

  it('keeps a placeholder that is not passed, empties one passed without a value, and does not escape', () => {
    expect(t('home.greeting')).toBe('Hello, {{name}}');
    expect(t('home.greeting', { name: undefined })).toBe('Hello, ');
    expect(t('home.greeting', { name: '<b>Ali</b>' })).toBe('Hello, <b>Ali</b>');
  });

  it('shows a key the catalogue lacks as the key itself', () => {
    expect(t('pos.noSuchKey')).toBe('pos.noSuchKey');
  });
});

describe('errorText', () => {
  it.each<[string, unknown, string]>([
    ['a known key', new CommandError('forbidden', 'errors.forbidden'), "You don't have permission to do this."],
    ['an unknown key', new CommandError('validation', 'errors.notInCatalogue'), en.errors.internal],
    ['a plain error', new Error('boom'), en.errors.internal],
    ['a string', 'refused', en.errors.internal],
  ])('for %s', (_, thrown, expected) => {
    expect(errorText(t, thrown)).toBe(expected);
  });

  it('applies the regional words to error texts', () => {
    applyRegional({ ...regionalDefaults, taxName: 'VAT' });
    expect(errorText(t, new CommandError('validation', 'errors.gstRate'))).toBe('The VAT rate must be between 0% and 100%.');
  });
});

describe('catalogue', () => {
  const texts: [string, string][] = [];
  for (const [family, keys] of Object.entries(en as Record<string, CatalogueFamily>)) {
    for (const [key, value] of Object.entries(keys)) {
      if (typeof value === 'string') texts.push([`${family}.${key}`, value]);
      else for (const [inner, text] of Object.entries(value)) texts.push([`${family}.${key}.${inner}`, text]);
    }
  }
  const paths = new Set(texts.map(([path]) => path));

  it('has a text for every key, with well-formed placeholders', () => {
    for (const [path, text] of texts) {
      expect(text, path).not.toBe('');
      const opened = text.match(/\{\{/g)?.length ?? 0;
      const named = text.match(/\{\{[A-Za-z]+\}\}/g)?.length ?? 0;
      expect(named, `${path}: ${text}`).toBe(opened);
    }
  });

  it('holds plural texts in pairs', () => {
    for (const path of paths) {
      const m = /^(.*)_(one|other)$/.exec(path);
      if (m) expect(paths.has(`${m[1]}_${m[2] === 'one' ? 'other' : 'one'}`), path).toBe(true);
    }
  });

  it('has a text for every message key of the error record and the form checks', () => {
    for (const key of ['errors.internal', 'errors.notAuthenticated', 'errors.sessionExpired', 'validation.required']) {
      expect(paths.has(key), key).toBe(true);
    }
  });
});
