import { describe, expect, it } from 'vitest';

import type { Module } from '../bridge/bindings.gen';
import { customerFieldVisible, productFieldModules, productFieldVisible, type FieldStatus } from './fieldVisibility';

const shop = (modules: Module[], productFields: string[] = [], customerFields: string[] = []): FieldStatus => ({
  modules,
  productFields,
  customerFields,
});

describe('productFieldVisible', () => {
  // legend: modules on, profile's product fields, field, shown
  it.each<[Module[], string[], string, boolean]>([
    [[], [], 'code', true],
    [[], [], 'barcode', true],
    [[], [], 'supplier', true],
    [[], [], 'reorder', true],
    // a module-bound field follows its module, whatever the profile names
    [[], ['tyre_size'], 'tyre_size', false],
    [['tyre_specs'], [], 'tyre_size', true],
    [['part_numbers'], [], 'rack_location', true],
    [['serials'], [], 'warranty', true],
    [['batches_expiry'], [], 'serial', false],
    [['service_due'], [], 'reminder', true],
    // any other field only when the profile names it
    [['tyre_specs', 'variants'], [], 'oil_grade', false],
    [[], ['name_2', 'oil_grade'], 'oil_grade', true],
    [[], ['name_2'], 'oil_grade', false],
    // a field named like an object's own property is still just a field
    [[], [], 'toString', false],
  ])('modules %j, profile %j: %s shown = %s', (modules, fields, field, shown) => {
    expect(productFieldVisible(shop(modules, fields), field)).toBe(shown);
  });

  it('shows every module-bound field with its module on and hides it with the module off', () => {
    for (const [field, module] of Object.entries(productFieldModules)) {
      expect(productFieldVisible(shop([module]), field)).toBe(true);
      expect(productFieldVisible(shop([], [field]), field)).toBe(false);
    }
  });
});

describe('customerFieldVisible', () => {
  // legend: modules on, profile's customer fields, field, shown
  it.each<[Module[], string[], string, boolean]>([
    [[], [], 'phone', true],
    [[], [], 'address', true],
    [[], [], 'company', true],
    [['vehicles'], [], 'vehicles', true],
    [[], ['vehicles'], 'vehicles', false],
    [['credit'], [], 'credit_limit', true],
    [['vehicles'], ['credit_limit'], 'credit_limit', false],
    [['loyalty'], [], 'loyalty_card', true],
    [[], ['cnic'], 'cnic', true],
    [[], [], 'cnic', false],
  ])('modules %j, profile %j: %s shown = %s', (modules, fields, field, shown) => {
    expect(customerFieldVisible(shop(modules, [], fields), field)).toBe(shown);
  });

  it('reads the customer list, not the product list', () => {
    expect(customerFieldVisible(shop([], ['cnic'], []), 'cnic')).toBe(false);
    expect(productFieldVisible(shop([], [], ['oil_grade']), 'oil_grade')).toBe(false);
  });
});
