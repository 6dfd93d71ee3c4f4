// The due list against the real program: a service customer and one who owes, each kind's list,
// a call's result, the printed list and the CSV export. One shop for the whole file, in order.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { answerFileDialogs } from './support/fileDialogs.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';

let app;
let browser;
let page;
let invokes;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const product = (name, code, pricePaisa) => stockProduct({ name, code, retailPricePaisa: pricePaisa });

function customer(name, phone, area) {
  return {
    kind: 'individual', name, companyName: '', phone, phone2: '', email: '', address: '', area, city: 'Lahore',
    cnic: '', ntn: '', gstNumber: '', salesPersonId: null, discountKind: 'none', maxDiscountValue: 0, creditLimitPaisa: null,
    notes: '', isActive: true,
  };
}

function sale(variantId, over) {
  return {
    layout: 'service', customerId: null, walkinName: '', walkinPhone: '', vehicleId: null, odometerKm: null, intervalKm: null,
    gstInvoice: false, gstInvoiceNo: '',
    lines: [{ kind: 'product', variantId, freeServiceId: null, qtyMilli: 1000, unitPricePaisa: 600_000, discountedPricePaisa: null, lineDiscountPaisa: 0, vehicleType: null }],
    invoiceDiscountKind: 'none', invoiceDiscountValue: 0, serviceChargesPaisa: 0, shippingPaisa: 0, payments: [], payInFull: true,
    cashTenderedPaisa: null, collectPreviousPaisa: 0, collectPreviousTypeId: null, promissoryDate: null, salesPersonId: null,
    serviceMen: [], dockStation: null, additionalText: '', notes: '',
    ...over,
  };
}

const must = (name, args) => invokes.must(name, args);

const list = () => page.getByTestId('due-list');
const rows = () => page.getByTestId('due-row');
const selectedTab = () => page.getByRole('tablist', { name: 'Due list' }).getByRole('tab', { selected: true }).textContent();
const headings = () => list().locator('thead th').allInnerTexts();

async function shoot(name) {
  await page.screenshot({ path: join(outputDir, name) });
}

let today;

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Lube', industry: 'oil_change', owner }));

  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
  const oil = await must('save_product', { id: null, input: { data: product('Engine oil 4L', 'EO4', 600_000), image: { kind: 'keep' } } });
  const bilal = await must('save_customer', { id: null, input: customer('Bilal Ahmed', '03211234567', 'Model Town') });
  const car = await must('save_vehicle', {
    id: null,
    input: {
      customerId: bilal.id, regNo: 'LEA-1234', vehicleType: 'car', make: 'Toyota', model: 'Corolla', modelYear: null,
      color: '', lastOdometerKm: 42_000, intervalKm: 5_000, notes: '', isActive: true,
    },
  });
  await must('save_invoice', { draft: sale(oil.variantId, { customerId: bilal.id, vehicleId: car.id, odometerKm: 43_500, intervalKm: 5_000 }) });
  ({ today } = await must('pos_context'));
  // Sara takes her oil on credit and promises to pay today: she is due at once.
  const sara = await must('save_customer', { id: null, input: customer('Sara Khan', '03001112223', 'Gulberg') });
  await must('save_invoice', { draft: sale(oil.variantId, { customerId: sara.id, payInFull: false, promissoryDate: today }) });

  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => {
      const root = document.querySelector('[data-testid="print-root"]');
      const doc = root?.querySelector('[data-testid="due-print"]');
      window.__printed.push({ size: root?.getAttribute('data-size'), text: doc?.textContent });
    };
  });
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('the navigation opens the due list; a later due date brings the service customer', async () => {
  await page.getByTestId('main-nav').getByRole('link', { name: 'Due list' }).click();
  await page.getByRole('heading', { name: 'Due list' }).waitFor();
  assert.equal(await selectedTab(), 'Service due (0)');
  assert.deepEqual(await headings(), ['Customer', 'Phone', 'Vehicle / item', 'Due', 'Due at km', 'Last call', 'Call result']);

  // A year from today, typed as the shop writes dates (DD-MM-YYYY).
  const nextYear = `${today.slice(8, 10)}-${today.slice(5, 7)}-${Number(today.slice(0, 4)) + 1}`;
  await page.getByLabel('Due by').fill(nextYear);
  await rows().first().waitFor();
  assert.equal(await rows().count(), 1);
  const row = rows().first();
  assert.match(await row.innerText(), /^Bilal Ahmed\s+Model Town, Lahore\s+03211234567/);
  assert.match(await row.innerText(), /LEA-1234 · Toyota Corolla/);
  assert.match(await row.innerText(), /in 90 days\s+48,500 km/);
  await shoot('due-service.png');
});

test('a vehicle type filter narrows the service list and does not reach payments due', async () => {
  await page.getByLabel('Type').selectOption('bike');
  await page.getByText('Nobody is due. 🎉').waitFor();
  await page.getByRole('tab', { name: /^Payments due/ }).click();
  await rows().first().waitFor();
  assert.equal(await selectedTab(), 'Payments due (1)');
  assert.equal(await page.evaluate(() => window.location.hash), '#/due?tab=credit_due');
  assert.deepEqual(await headings(), ['Customer', 'Phone', 'Last visit', 'Due', 'Owes', 'Last call', 'Call result']);
  assert.equal(await page.getByLabel('Type').count(), 0);
  const text = await rows().first().innerText();
  assert.match(text, /Sara Khan/);
  assert.match(text, /today\s+Rs\. 6,000/);
  await shoot('due-credit.png');
});

test('a call result with its note shows as the last call', async () => {
  const row = rows().first();
  await row.getByLabel('Note').fill('pays on Friday');
  await row.getByRole('button', { name: 'Will come' }).click();
  await row.getByText('pays on Friday').waitFor();
  assert.match(await row.innerText(), /Will come\s+pays on Friday/);
  assert.equal(await row.getByLabel('Note').inputValue(), '');
  const [sent] = await invokes.sent('record_outcome');
  assert.deepEqual({ outcome: sent.args.outcome, note: sent.args.note }, { outcome: 'will_come', note: 'pays on Friday' });
});

test('the phone button copies the number and says so', async () => {
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write']);
  await rows().first().getByTitle('Copy phone number').click();
  await page.getByText('Copied 03001112223.').waitFor();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), '03001112223');
});

test('the list prints on A4 and exports to CSV with the translated headings', async () => {
  await page.getByRole('button', { name: 'Print list' }).click();
  await page.waitForFunction(() => window.__printed.length === 1);
  const [printed] = await page.evaluate(() => window.__printed);
  assert.equal(printed.size, 'a4');
  assert.match(printed.text, /^Payments due/);
  assert.match(printed.text, /Ali Lube/);
  assert.match(printed.text, /Sara Khan03001112223/);
  assert.match(printed.text, /Will come/);

  const file = join(app.home, 'due.csv');
  await answerFileDialogs(page, file);
  await page.getByRole('button', { name: 'Export CSV…' }).click();
  await page.getByText(`1 row saved to ${file}`).waitFor();
  const [exported] = await invokes.sent('export_due');
  assert.equal(exported.args.filter.kind, 'credit_due');
  const csv = readFileSync(file, 'utf8');
  assert.match(csv.split(/\r?\n/)[0], /Customer,Phone,Area,Reg\. no,Vehicle \/ item,Due,Km \/ amount,Last call/);
  assert.match(csv, /Sara Khan/);
  await shoot('due-exported.png');
});

test('"Not interested" takes the row off the list until dismissed rows are shown', async () => {
  await rows().first().getByRole('button', { name: 'Not interested' }).click();
  await page.getByText('Nobody is due. 🎉').waitFor();
  await page.getByLabel('Show not interested').check();
  await rows().first().waitFor();
  assert.match(await rows().first().innerText(), /Sara Khan[\s\S]*Not interested/);
});
