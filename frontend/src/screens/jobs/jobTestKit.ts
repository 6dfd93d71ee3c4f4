// Test support: job card records as the native side answers them, overridden field by field.

import type { JobCardView, JobLabourView, JobPartView, JobRow, StaffMember, Vehicle, VisitSummary } from '../../bridge/bindings.gen';

export function jobPart(over: Partial<JobPartView> = {}): JobPartView {
  return {
    variantId: 11,
    name: 'Brake pads',
    code: 'BP-1',
    rackLocation: 'B2',
    qtyMilli: 2000,
    pricePaisa: 150_000,
    totalPaisa: 300_000,
    stockMilli: 10_000,
    notes: '',
    ...over,
  };
}

export function jobLabour(over: Partial<JobLabourView> = {}): JobLabourView {
  return { description: 'Fit brake pads', mechanicStaffId: 5, mechanic: 'Aslam', hoursMilli: 1500, amountPaisa: 80_000, ...over };
}

export function jobView(over: Partial<JobCardView> = {}): JobCardView {
  return {
    id: 7,
    jobNo: 'JC-2610-00007',
    status: 'open',
    estimateStatus: 'none',
    businessDate: '2026-10-09',
    customerId: 3,
    customer: 'Sana Malik',
    phone: '0321-7654321',
    vehicleId: 4,
    regNo: 'LEA-1234',
    vehicle: 'Toyota Corolla',
    odometerKm: 123456,
    fuelLevel: '1/2',
    complaints: 'Brakes squeal',
    checklist: [
      { name: 'Spare wheel', state: 'ok' },
      { name: 'Lights', state: 'attention' },
    ],
    parts: [jobPart()],
    labour: [jobLabour()],
    partsPaisa: 300_000,
    labourPaisa: 80_000,
    estimatePaisa: 380_000,
    mechanicStaffId: 5,
    mechanic: 'Aslam',
    bay: 2,
    promisedAt: '2026-10-09T14:30',
    invoiceId: null,
    invoiceNo: null,
    notes: '',
    createdAt: '2026-10-09T08:00:00Z',
    ...over,
  };
}

export function jobRow(over: Partial<JobRow> = {}): JobRow {
  return {
    id: 7,
    jobNo: 'JC-2610-00007',
    status: 'open',
    estimateStatus: 'none',
    regNo: 'LEA-1234',
    vehicle: 'Toyota Corolla',
    customer: 'Sana Malik',
    mechanic: null,
    bay: null,
    promisedAt: null,
    estimatePaisa: 380_000,
    businessDate: '2026-10-09',
    invoiceNo: null,
    ...over,
  };
}

export function vehicle(id: number, regNo: string, make = 'Toyota', model = 'Corolla'): Vehicle {
  return {
    id,
    data: {
      customerId: 3,
      regNo,
      vehicleType: 'car',
      make,
      model,
      modelYear: null,
      color: '',
      lastOdometerKm: null,
      intervalKm: null,
      notes: '',
      isActive: true,
    },
    dailyKm: null,
    nextDueKm: null,
    expectedVisitDate: null,
    lastVisitDate: null,
  };
}

export function visit(vehicles: Vehicle[]): VisitSummary {
  return {
    customer: {
      id: 3,
      name: 'Sana Malik',
      companyName: '',
      phone: '0321-7654321',
      address: '',
      cnic: '',
      ntn: '',
      gstNumber: '',
      balancePaisa: 0,
    },
    vehicle: null,
    vehicles,
    lastInvoiceNo: null,
    lastVisitDate: null,
    lastTotalPaisa: null,
    lastOil: null,
    memberships: [],
    tyres: [],
  };
}

export function staffMember(id: number, name: string, isActive = true): StaffMember {
  return {
    id,
    data: { name, role: 'mechanic', phone: '', cnic: '', userId: null, joiningDate: null, isActive },
    userName: null,
  };
}
