// Test support: customer records as the native side answers them, overridden field by field.

import type { CustomerAccount, CustomerDetail, CustomerRow, LoyaltyView, PaymentReceipt, StatementEntry, Vehicle } from '../../bridge/bindings.gen';
import { newCustomer, newVehicle } from '../shared/customers/customerForm';

export function customerDetail(over: Partial<CustomerDetail> = {}, data: Partial<CustomerDetail['data']> = {}): CustomerDetail {
  return {
    id: 3,
    data: { ...newCustomer(), name: 'Sana Malik', phone: '0321-7654321', ...data },
    balancePaisa: 0,
    firstVisitDate: null,
    lastVisitDate: null,
    vehicles: [],
    createdAt: '2026-10-01T08:00:00.000Z',
    ...over,
  };
}

export function vehicleRecord(id: number, over: Partial<Vehicle['data']> = {}, rest: Partial<Vehicle> = {}): Vehicle {
  return {
    id,
    data: { ...newVehicle(3), regNo: 'LEA-1234', make: 'Toyota', model: 'Corolla', ...over },
    dailyKm: null,
    nextDueKm: null,
    expectedVisitDate: null,
    lastVisitDate: null,
    ...rest,
  };
}

export function customerRow(over: Partial<CustomerRow> = {}): CustomerRow {
  return {
    id: 3,
    kind: 'individual',
    name: 'Sana Malik',
    companyName: '',
    phone: '03217654321',
    area: '',
    city: 'Lahore',
    balancePaisa: 0,
    lastVisitDate: null,
    vehicles: [],
    salesPerson: null,
    isActive: true,
    ...over,
  };
}

export function statementEntry(over: Partial<StatementEntry> = {}): StatementEntry {
  return { date: '2026-10-09', kind: 'receipt', id: 1, reference: '', note: '', amountPaisa: -50_000, balancePaisa: 0, totalPaisa: null, ...over };
}

export function accountRecord(over: Partial<CustomerAccount> = {}): CustomerAccount {
  return {
    customerId: 3,
    name: 'Sana Malik',
    phone: '03217654321',
    balancePaisa: 0,
    creditLimitPaisa: null,
    entries: [],
    ageing: [0, 0, 0, 0],
    ...over,
  };
}

export function receiptRecord(over: Partial<PaymentReceipt> = {}): PaymentReceipt {
  return {
    id: 41,
    kind: 'receipt',
    businessDate: '2026-10-09',
    createdAt: '2026-10-09T08:15:00.000Z',
    customerName: 'Sana Malik',
    customerPhone: '03217654321',
    amountPaisa: 150_000,
    paymentType: 'Cash',
    reference: '',
    note: '',
    balanceAfterPaisa: 0,
    receivedBy: 'Imran Khan',
    ...over,
  };
}

export function loyaltyView(over: Partial<LoyaltyView> = {}): LoyaltyView {
  return { customerId: 3, cardNo: 'LC-77', points: 120, valuePaisa: 12_000, minRedeemPoints: 50, history: [], ...over };
}
