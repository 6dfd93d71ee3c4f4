import { afterEach, describe, expect, it } from 'vitest';

import i18n from '../../i18n/i18n';
import { applyRegional, regionalDefaults } from '../../i18n/regional';
import { countryPresets, regionFromCountry } from '../shared/region/countryPresets';

afterEach(() => applyRegional(regionalDefaults));

const escaped = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

describe("the refusal of a tax invoice without the customer's tax numbers", () => {
  it('reads in Pakistan', () => {
    expect(i18n.t('errors.gstCustomer')).toBe('GST invoices need a customer whose NTN or GST no. is on record.');
  });

  it.each(countryPresets.map((p) => p.code))('reads right with the labels of %s: no article before a label, one full stop', (code) => {
    const region = regionFromCountry(code, 'UTC');
    applyRegional(region);
    const text = i18n.t('errors.gstCustomer');
    for (const label of [region.taxName, region.taxIdLabel, region.taxRegLabel]) {
      expect(text).toContain(label);
      expect(text).not.toMatch(new RegExp(`\\b(a|an) ${escaped(label)}`, 'i'));
    }
    expect(text).not.toMatch(/\.\s*\.$/);
    expect(text).toMatch(/[^.]\.$/);
  });
});
