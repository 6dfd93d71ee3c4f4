import { describe, expect, it } from 'vitest';

import { initialTab, shownTabs } from './settingsTabs';

describe('settings tabs', () => {
  it('shows free services only while the services module is on', () => {
    expect(shownTabs([])).toEqual(['shop', 'region', 'business', 'invoice', 'users', 'staff', 'payments']);
    expect(shownTabs(['services']).at(-1)).toBe('freeServices');
  });

  it.each([
    ['users', [], 'users'],
    [null, [], 'shop'],
    ['freeServices', [], 'shop'],
    ['freeServices', ['services'], 'freeServices'],
    ['coupons', ['coupons'], 'shop'],
    ['nonsense', [], 'shop'],
  ])('the parameter %s with modules %j opens %s', (requested, modules, expected) => {
    expect(initialTab(requested, shownTabs(modules))).toBe(expected);
  });
});
