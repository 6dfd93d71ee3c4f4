// The workshop whose documents the print tests print, stocked through the bridge: parts with
// racks, an oil with an Urdu name, a barcoded air filter and a T-shirt in two sizes; Sana Malik
// with her car; a bill of brake pads and the oil, the oil taken back on a credit note; a second
// bill of brake pads alone, to be exchanged; a payment on her account; and a brake job card for a
// customer whose name is written in Urdu. For the long documents: 60 more parts on racks, sold
// alone and 45 of them on one bill, and a job card of 40 for the Urdu customer.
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

  const doc = { parties: { sana, car, ali, aliCar } };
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

// Names of every length: the long ones wrap on the narrow papers, so the rows differ in height.
const PART_NAMES = [
  'Spark plug', 'Oil filter element for diesel engines', 'Fan belt', 'Clutch plate', 'Radiator hose (upper and lower)',
  'Wiper blade', 'Head lamp bulb', 'Shock absorber, front left, heavy duty', 'Fuel pump', 'Gasket set',
];
const PARTS = 60;
const partPrice = (i) => 10_000 * (i + 1);

/**
 * Stocks what the long documents print, before the rest of the shop so that its bills stay at the
 * top of the sales list: 60 parts on racks, each sold alone to a walk-in customer (for reports of
 * more than a page), and a walk-in bill of the first 45. Answers the parts and that bill.
 */
export async function stockLongDocuments(must) {
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
  const parts = [];
  for (let i = 0; i < PARTS; i++) {
    const name = `${PART_NAMES[(i + 1) % PART_NAMES.length]} ${i + 1}`;
    const data = stockProduct({ name, code: `LP${i + 1}`, retailPricePaisa: partPrice(i), rackLocation: `R-${(i * 7) % 12}` });
    parts.push(await must('save_product', { id: null, input: { data, image: { kind: 'keep' } } }));
  }
  for (const [i, part] of parts.entries()) await must('save_invoice', { draft: saleDraft([[part.variantId, partPrice(i)]]) });
  const bill = await must('save_invoice', { draft: saleDraft(parts.slice(0, 45).map((p, i) => [p.variantId, partPrice(i)])) });
  return { parts, longBill: await must('get_invoice', { id: bill.invoice.id }) };
}

/** Saves a job card of 40 of the `parts` for the job card's customer and his car. */
export function stockLongJob(must, { ali, aliCar }, parts) {
  const job = brakeJobCard(ali, aliCar, parts[0].variantId);
  job.parts = parts.slice(0, 40).map((p, i) => ({ variantId: p.variantId, qtyMilli: 1000, pricePaisa: partPrice(i), notes: '' }));
  return must('save_job_card', { id: null, input: job });
}

/** Lets bills carry service charges and leave what is unpaid on the customer's account. */
export async function allowChargesOnAccount(must) {
  await must('set_module', { module: 'credit', enabled: true });
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, serviceChargesEnabled: true } });
}

// Names long enough that the engines would size the job card's columns apart if its figures broke.
const LONG_PART_NAMES = [
  'Front brake disc rotor, ventilated, left and right pair for the sedan',
  'Timing belt kit with tensioner pulley, idler and water pump assembly',
  'Complete clutch assembly with pressure plate, disc and release bearing',
  'Air conditioning compressor magnetic clutch and drive belt replacement',
  'Rear shock absorber, gas charged, heavy duty, for rough roads',
];
const URDU_PART = { name: 'بریک آئل', name2: 'ڈاٹ فور بریک فلوئڈ' };
const SERIALS = 150;

/**
 * Stocks the documents whose pages are looked at closely, after the rest of the shop so that
 * their bills and job cards come first in the lists: a 56-line bill on account for Sana Malik
 * with a discount and service charges (its totals and balance under the lines), a 48-line bill
 * with an Urdu oil (Urdu second name) on every fourth line, a bill whose tyre sensors carry 150
 * serial numbers, a job card of 40 long-named parts under a 14-line complaint ("The car pulls")
 * and one of a 75-line complaint ("1. Rattle" first). Answers them by name.
 */
export async function stockPageDocuments(must, { sana, car, ali, aliCar }, parts) {
  await must('set_module', { module: 'serials', enabled: true });
  await allowChargesOnAccount(must);
  const save = (name, pricePaisa, more = {}) =>
    must('save_product', { id: null, input: { data: stockProduct({ name, retailPricePaisa: pricePaisa, ...more }), image: { kind: 'keep' } } });
  const urdu = await save(URDU_PART.name, 90_000, { name2: URDU_PART.name2, code: 'BO4' });
  const sensor = await save('Tyre pressure sensor', 150_000, { code: 'TPS', isSerialized: true });
  const serials = Array.from({ length: SERIALS }, (_, i) => `TPS-2611-${String(i + 1).padStart(5, '0')}`);
  await must('adjust_stock', {
    input: { variantId: sensor.variantId, warehouseId: null, batchId: null, mode: 'add', qtyMilli: SERIALS * 1000, reason: 'opening count', serials },
  });
  const longPrice = (i) => 1_234_500 + 11_100 * (i % LONG_PART_NAMES.length);
  const longNamed = [];
  for (const [i, name] of LONG_PART_NAMES.entries()) longNamed.push(await save(name, longPrice(i), { code: `LN${i + 1}`, rackLocation: `L-${i + 1}` }));

  const bill = async (draft) => {
    const saved = await must('save_invoice', { draft });
    return must('get_invoice', { id: saved.invoice.id });
  };
  const partLines = (count) => parts.slice(0, count).map((p, i) => [p.variantId, partPrice(i)]);
  const totalsBill = await bill(saleDraft(partLines(56), {
    customerId: sana.id, vehicleId: car.id, invoiceDiscountKind: 'amount', invoiceDiscountValue: 50_000, serviceChargesPaisa: 30_000, payInFull: false,
  }));
  const urduBill = await bill(saleDraft(partLines(48).map((line, i) => (i % 4 === 2 ? [urdu.variantId, 90_000] : line))));
  const serialDraft = saleDraft([[sensor.variantId, 150_000, SERIALS * 1000], ...partLines(2)]);
  serialDraft.lines[0].serials = serials;
  const serialBill = await bill(serialDraft);
  const job = (complaints, jobParts) =>
    must('save_job_card', { id: null, input: { ...brakeJobCard(ali, aliCar, parts[0].variantId), complaints, parts: jobParts } });
  const jobPart = (variantId, pricePaisa) => ({ variantId, qtyMilli: 1000, pricePaisa, notes: '' });
  // A complaint holds at most 1,000 characters.
  const complaintLines = (count, text) => Array.from({ length: count }, (_, i) => `${i + 1}. ${text}`).join('\n');
  const namesJob = await job(
    complaintLines(14, 'The car pulls to the left and shakes at speed'),
    Array.from({ length: 40 }, (_, i) => jobPart(longNamed[i % longNamed.length].variantId, longPrice(i))),
  );
  const complaintJob = await job(complaintLines(75, 'Rattle'), [jobPart(parts[0].variantId, partPrice(0))]);
  return { totalsBill, urduBill, serialBill, namesJob, complaintJob };
}
