// Which optional product and customer fields a shop sees. A few fields belong to every shop, some
// follow a module switch, and the rest are named by the industry profile. A module-bound field
// follows only its module: a profile that names tyre_size does not show it with tyre specs off.

import type { AppStatus, Module } from '../bridge/bindings.gen';

/** The fields every form, list column and printout uses the same test for. */
export type FieldStatus = Pick<AppStatus, 'modules' | 'productFields' | 'customerFields'>;

const alwaysProduct: readonly string[] = ['code', 'barcode', 'brand', 'unit', 'reorder', 'supplier'];
const alwaysCustomer: readonly string[] = ['phone', 'address', 'company'];

/** Product fields shown exactly when their module is on. */
export const productFieldModules: Readonly<Record<string, Module>> = {
  tyre_size: 'tyre_specs',
  part_numbers: 'part_numbers',
  compatibility: 'part_numbers',
  rack_location: 'part_numbers',
  variants: 'variants',
  expiry: 'batches_expiry',
  serial: 'serials',
  warranty: 'serials',
  commission: 'commission',
  reminder: 'service_due',
};

/** Customer fields shown exactly when their module is on. */
export const customerFieldModules: Readonly<Record<string, Module>> = {
  vehicles: 'vehicles',
  credit_limit: 'credit',
  loyalty_card: 'loyalty',
};

function fieldVisible(
  always: readonly string[],
  bound: Readonly<Record<string, Module>>,
  profileFields: readonly string[],
  modules: readonly Module[],
  field: string,
): boolean {
  if (always.includes(field)) return true;
  if (Object.hasOwn(bound, field)) return modules.includes(bound[field]);
  return profileFields.includes(field);
}

export function productFieldVisible(status: FieldStatus, field: string): boolean {
  return fieldVisible(alwaysProduct, productFieldModules, status.productFields, status.modules, field);
}

export function customerFieldVisible(status: FieldStatus, field: string): boolean {
  return fieldVisible(alwaysCustomer, customerFieldModules, status.customerFields, status.modules, field);
}
