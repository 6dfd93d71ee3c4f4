// A workshop's records as the print tests stock them through the bridge: Sana Malik with her
// car, a bill of product lines for it and a job card fitting brake pads.

const sanaMalik = {
  kind: 'individual', name: 'Sana Malik', companyName: '', phone: '0321-7654321', phone2: '', email: '', address: '',
  area: '', city: '', cnic: '', ntn: '', gstNumber: '', salesPersonId: null, discountKind: 'none', maxDiscountValue: 0,
  creditLimitPaisa: null, notes: '', isActive: true,
};

/** Saves Sana Malik and her Toyota Corolla LEA-1234; answers both records. */
export async function addSanaWithCar(must) {
  const sana = await must('save_customer', { id: null, input: sanaMalik });
  const car = await must('save_vehicle', {
    id: null,
    input: {
      customerId: sana.id, regNo: 'LEA-1234', vehicleType: 'car', make: 'Toyota', model: 'Corolla', modelYear: null,
      color: '', lastOdometerKm: null, intervalKm: null, notes: '', isActive: true,
    },
  });
  return { sana, car };
}

/** A bill paid in cash of `lines`, each [variant id, price in paisa, quantity in milli-units]. */
export function saleDraft(lines, over) {
  return {
    layout: 'service', customerId: null, walkinName: '', walkinPhone: '', vehicleId: null, odometerKm: null, intervalKm: null,
    gstInvoice: false, gstInvoiceNo: '',
    lines: lines.map(([variantId, pricePaisa, qtyMilli = 1000]) => ({
      kind: 'product', variantId, freeServiceId: null, qtyMilli, unitPricePaisa: pricePaisa, discountedPricePaisa: null,
      lineDiscountPaisa: 0, vehicleType: null,
    })),
    invoiceDiscountKind: 'none', invoiceDiscountValue: 0, serviceChargesPaisa: 0, shippingPaisa: 0, payments: [], payInFull: true,
    cashTenderedPaisa: null, collectPreviousPaisa: 0, collectPreviousTypeId: null, promissoryDate: null, salesPersonId: null,
    serviceMen: [], dockStation: null, additionalText: '', notes: '',
    ...over,
  };
}

/** A job card for the car: one set of brake pads at 7,000 and an hour and a half's fitting at 1,500. */
export function brakeJobCard(sana, car, padsVariantId) {
  return {
    customerId: sana.id, vehicleId: car.id, odometerKm: 45_210, fuelLevel: 'half', complaints: 'Brakes squeal when stopping',
    checklist: [], parts: [{ variantId: padsVariantId, qtyMilli: 1000, pricePaisa: 700_000, notes: '' }],
    labour: [{ description: 'Fit brake pads', mechanicStaffId: null, hoursMilli: 1500, amountPaisa: 150_000 }],
    mechanicStaffId: null, bay: null, promisedAt: null, notes: '',
  };
}
