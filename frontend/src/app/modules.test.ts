import { describe, expect, it } from 'vitest';

import { moduleRequires, toggleModule, withRequirements } from './modules';

// The requirements the native catalogue answers.
const catalogue = [
  { id: 'vehicles', requires: [] },
  { id: 'service_due', requires: ['vehicles'] },
  { id: 'services', requires: [] },
  { id: 'job_cards', requires: ['vehicles', 'services'] },
  { id: 'wash_packages', requires: ['services'] },
  { id: 'loyalty', requires: [] },
];

describe('moduleRequires', () => {
  it.each([
    ['job_cards', ['vehicles', 'services']],
    ['loyalty', []],
    ['not_a_module', []],
  ])('%s needs %j', (id, expected) => {
    expect(moduleRequires(catalogue, id)).toEqual(expected);
  });
});

describe('withRequirements', () => {
  it.each<[string[], string[]]>([
    [[], []],
    [['loyalty'], ['loyalty']],
    [['job_cards'], ['job_cards', 'vehicles', 'services']],
    [
      ['wash_packages', 'service_due'],
      ['wash_packages', 'service_due', 'services', 'vehicles'],
    ],
    [
      ['vehicles', 'job_cards'],
      ['vehicles', 'job_cards', 'services'],
    ],
    [['loyalty', 'loyalty'], ['loyalty']],
  ])('closes %j as %j', (ids, expected) => {
    expect(withRequirements(ids, catalogue)).toEqual(expected);
  });
});

describe('toggleModule', () => {
  // legend: enabled before, module, on, enabled after
  it.each<[string[], string, boolean, string[]]>([
    [[], 'job_cards', true, ['job_cards', 'vehicles', 'services']],
    [['job_cards', 'vehicles', 'services'], 'services', false, ['vehicles']],
    [['vehicles', 'service_due', 'job_cards', 'services', 'loyalty'], 'vehicles', false, ['services', 'loyalty']],
    [['services', 'wash_packages', 'job_cards', 'vehicles'], 'services', false, ['vehicles']],
    [['loyalty'], 'loyalty', true, ['loyalty']],
    [['loyalty'], 'vehicles', false, ['loyalty']],
    [['loyalty', 'vehicles'], 'loyalty', false, ['vehicles']],
  ])('%j: switching %s %s gives %j', (enabled, id, on, expected) => {
    expect(toggleModule(enabled, id, on, catalogue)).toEqual(expected);
  });
});
