import { describe, expect, it } from 'vitest';

import { initialTab, shownTabs } from './settingsTabs';

describe('settings tabs', () => {
  it('shows the module tabs only while their module is on, each in its place', () => {
    expect(shownTabs([])).toEqual(['shop', 'region', 'business', 'invoice', 'users', 'staff', 'payments', 'reminders', 'retail', 'backup', 'about']);
    expect(shownTabs(['services', 'coupons', 'targets']).slice(7)).toEqual([
      'freeServices',
      'reminders',
      'retail',
      'coupons',
      'targets',
      'backup',
      'about',
    ]);
  });

  it.each([
    ['users', [], 'users'],
    [null, [], 'shop'],
    ['freeServices', [], 'shop'],
    ['freeServices', ['services'], 'freeServices'],
    ['coupons', [], 'shop'],
    ['coupons', ['coupons'], 'coupons'],
    ['about', [], 'about'],
    ['nonsense', [], 'shop'],
  ])('the parameter %s with modules %j opens %s', (requested, modules, expected) => {
    expect(initialTab(requested, shownTabs(modules))).toBe(expected);
  });
});
