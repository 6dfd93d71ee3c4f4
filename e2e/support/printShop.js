// The workshop whose documents the print tests print, stocked through the bridge: parts with
// racks, an oil with an Urdu name, a barcoded air filter and a T-shirt in two sizes; Sana Malik
// with her car; a bill of brake pads and the oil, the oil taken back on a credit note; a second
// bill of brake pads alone, to be exchanged; a payment on her account; and a brake job card for a
// customer whose name is written in Urdu.
import { stockProduct } from './products.js';
import { addSanaWithCar, brakeJobCard, saleDraft } from './workshop.js';

export const SHOP = 'Ali Autos';
export const URDU_OIL = 'انجن آئل';
export const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
export const URDU_CUSTOMER = 'محمد علی';
export const URDU_CUSTOMER_PHONE = '03005550001';

const urduCustomer = {
  kind: 'individual', name: URDU_CUSTOMER, companyName: '', phone: URDU_CUSTOMER_PHONE, phone2: '', email: '', address: '',
  area: '', city: '', cnic: '', ntn: '', gstNumber: '', salesPersonId: null, discountKind: 'none', maxDiscountValue: 0,
  creditLimitPaisa: null, notes: '', isActive: true,
};

/** Stocks the shop through `must` (a command runner); answers the stored records by name. */
export async function stockPrintShop(must) {
  for (const module of ['exchanges', 'variants']) await must('set_module', { module, enabled: true });
  const addProduct = (name, code, pricePaisa, more = {}) =>
    must('save_product', { id: null, input: { data: stockProduct({ name, code, retailPricePaisa: pricePaisa, ...more }), image: { kind: 'keep' } } });

  const pads = await addProduct('Brake pads', 'BP7', 700_000, { rackLocation: 'B-2' });
  const oil = await addProduct(URDU_OIL, 'EO1', 250_000);
  await addProduct('Air filter', 'AF1', 110_000, { barcode: '8964000700077' });
  await addProduct('T-shirt', 'TS', 120_000, {
    rackLocation: 'C-3',
    options: [{ name: 'Size', values: ['S', 'M'] }, { name: 'Colour', values: ['Red'] }],
    variants: ['S', 'M'].map((size) => ({
      id: null, option1: size, option2: 'Red', sku: '', barcode: '', retailPricePaisa: 120_000, discountedPricePaisa: null, isActive: true,
    })),
  });
  const { sana, car } = await addSanaWithCar(must);
  // The job card's customer writes his name in Urdu.
  const ali = await must('save_customer', { id: null, input: { ...urduCustomer } });
  const aliCar = await must('save_vehicle', {
    id: null,
    input: {
      customerId: ali.id, regNo: 'LHR-5678', vehicleType: 'car', make: 'Honda', model: 'City', modelYear: null,
      color: '', lastOdometerKm: null, intervalKm: null, notes: '', isActive: true,
    },
  });
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false, pageSize: 'a5' } });

  const doc = {};
  const first = await must('save_invoice', { draft: saleDraft([[pads.variantId, 700_000], [oil.variantId, 250_000]], { customerId: sana.id, vehicleId: car.id }) });
  doc.invoice = await must('get_invoice', { id: first.invoice.id });
  const oilLine = doc.invoice.items.find((i) => i.code === 'EO1');
  doc.creditNote = await must('create_return', {
    input: { invoiceId: doc.invoice.invoice.id, lines: [{ invoiceItemId: oilLine.id, qtyMilli: 1000, restock: true }], refundMethod: 'cash', paymentTypeId: null, reason: 'wrong grade' },
  });
  doc.invoice = await must('get_invoice', { id: doc.invoice.invoice.id });
  const second = await must('save_invoice', { draft: saleDraft([[pads.variantId, 700_000]], { customerId: sana.id, vehicleId: car.id }) });
  doc.exchanged = await must('get_invoice', { id: second.invoice.id });
  doc.receipt = await must('receive_payment', { input: { customerId: sana.id, amountPaisa: 150_000, paymentTypeId: null, reference: '', note: 'part payment' } });
  doc.job = await must('save_job_card', { id: null, input: brakeJobCard(ali, aliCar, pads.variantId) });
  return doc;
}
