// The sale record `save_invoice` takes, for the tests that sell through the bridge.

/** A cash sale of one of `variantId` at `pricePaisa`, with every other field at its empty value but those given. */
export function cashSale(variantId, pricePaisa, fields = {}) {
  return {
    layout: 'retail', customerId: null, walkinName: '', walkinPhone: '', vehicleId: null, odometerKm: null, intervalKm: null,
    gstInvoice: false, gstInvoiceNo: '',
    lines: [{ kind: 'product', variantId, freeServiceId: null, qtyMilli: 1000, unitPricePaisa: pricePaisa, discountedPricePaisa: null, lineDiscountPaisa: 0, vehicleType: null }],
    invoiceDiscountKind: 'none', invoiceDiscountValue: 0, serviceChargesPaisa: 0, shippingPaisa: 0, payments: [], payInFull: true,
    cashTenderedPaisa: null, collectPreviousPaisa: 0, collectPreviousTypeId: null, promissoryDate: null, salesPersonId: null,
    serviceMen: [], dockStation: null, additionalText: '', notes: '',
    ...fields,
  };
}
