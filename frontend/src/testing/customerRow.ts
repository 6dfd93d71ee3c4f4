// Test support: a row of the customer search, overridden field by field.

import type { CustomerRow } from '../bridge/bindings.gen';

export function customerRow(over: Partial<CustomerRow> = {}): CustomerRow {
  return {
    id: 1,
    kind: 'individual',
    name: 'Bilal Ahmed',
    companyName: '',
    phone: '',
    area: '',
    city: '',
    balancePaisa: 0,
    lastVisitDate: null,
    vehicles: [],
    salesPerson: null,
    isActive: true,
    ...over,
  };
}
