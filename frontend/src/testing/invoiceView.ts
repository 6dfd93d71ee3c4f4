// Test support: a stored invoice, its lines and a return, as the native side answers them.
// The plain case is a paid cash sale of one line with nothing between the gross and the total.

import type { InvoiceView, ReturnView, StoredInvoice, StoredItem } from '../bridge/bindings.gen';

export function storedItem(over: Partial<StoredItem> = {}): StoredItem {
  return {
    id: 1,
    lineNo: 1,
    kind: 'product',
    productId: 10,
    variantId: 11,
    description: 'Engine oil 5W-30',
    name2: '',
    code: 'OIL-530',
    unitCode: 'L',
    isFractional: true,
    qtyMilli: 4000,
    saleUnitId: null,
    saleUnitCode: 'L',
    saleQtyMilli: 4000,
    unitFactorMilli: 1000,
    unitPricePaisa: 250000,
    chargedPricePaisa: 250000,
    lineDiscountPaisa: 0,
    lineTotalPaisa: 1000000,
    taxPaisa: 0,
    costPaisa: 800000,
    vehicleType: null,
    reminderDueDate: null,
    reminderDueKm: null,
    staffId: null,
    rackLocation: '',
    tyrePositions: '',
    warrantyEndsOn: null,
    returnedMilli: 0,
    serials: [],
    batches: [],
    ...over,
  };
}

export function storedInvoice(over: Partial<StoredInvoice> = {}): StoredInvoice {
  return {
    id: 7,
    uuid: '01JA0000000000000000000000',
    invoiceNo: 'INV-00042',
    gstInvoiceNo: null,
    layout: 'service',
    businessDate: '2026-10-09',
    createdAt: '2026-10-09T08:15:00.000Z',
    createdBy: 1,
    createdByName: 'Sara Bibi',
    customerId: null,
    walkinName: '',
    walkinPhone: '',
    vehicleId: null,
    odometerKm: null,
    intervalKm: null,
    nextDueKm: null,
    expectedVisitDate: null,
    warehouseId: 1,
    isGstInvoice: false,
    gstMode: 'exclusive',
    gstRateBp: 1800,
    subtotalPaisa: 1000000,
    lineDiscountPaisa: 0,
    invoiceDiscountKind: 'none',
    invoiceDiscountValue: 0,
    invoiceDiscountPaisa: 0,
    couponDiscountPaisa: 0,
    loyaltyDiscountPaisa: 0,
    serviceChargesPaisa: 0,
    shippingPaisa: 0,
    taxPaisa: 0,
    roundOffPaisa: 0,
    totalPaisa: 1000000,
    paidPaisa: 1000000,
    creditPaisa: 0,
    cashTenderedPaisa: null,
    changePaisa: 0,
    previousBalancePaisa: 0,
    promissoryDate: null,
    dockStation: null,
    additionalText: '',
    notes: '',
    editCount: 0,
    deletedAt: null,
    deleteReason: null,
    ...over,
  };
}

export const qrSvgText =
  '<svg xmlns="http://www.w3.org/2000/svg" width="150" height="150" viewBox="0 0 150 150">' + '<rect width="150" height="150" fill="#fff"/></svg>';

export function invoiceView(over: Partial<InvoiceView> = {}, invoice: Partial<StoredInvoice> = {}): InvoiceView {
  return {
    invoice: storedInvoice(invoice),
    items: [storedItem()],
    payments: [{ paymentTypeId: 1, name: 'Cash', code: 'cash', amountPaisa: 1000000, reference: '' }],
    customer: null,
    vehicle: null,
    salesPerson: null,
    serviceMen: [],
    grossPaisa: 1000000,
    itemizedDiscountPaisa: 0,
    returnedPaisa: 0,
    collectedPreviousPaisa: 0,
    qrCode: 'TDM1|INV-00042|2026-10-09|1000000|0123456789',
    qrSvg: qrSvgText,
    ...over,
  };
}

export function returnView(over: Partial<ReturnView> = {}): ReturnView {
  return {
    id: 3,
    returnNo: 'CN-00003',
    businessDate: '2026-10-10',
    createdAt: '2026-10-10T09:30:00.000Z',
    invoiceNo: 'INV-00042',
    customerName: null,
    refundMethod: 'cash',
    reason: 'Wrong grade',
    items: [{ description: 'Engine oil 5W-30', qtyMilli: 1000, unitCode: 'L', refundPaisa: 250000, restock: true }],
    totalPaisa: 250000,
    taxPaisa: 0,
    exchangeInvoiceNo: null,
    exchangeUsedPaisa: 0,
    exchangeLeftPaisa: 0,
    exchangeSettlement: null,
    ...over,
  };
}
