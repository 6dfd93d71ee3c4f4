// The counter of a lube shop against the real program: the steps after a customer is picked
// (their only vehicle, its usual interval, the odometer), correcting a stored invoice under its own
// number, and the new bill of an exchange paid partly with the goods coming back.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { Shell } from './pages/shell.js';
import { Counter } from './pages/counter.js';
import { openNewShop } from './support/shop.js';
import { assertInOrder, shownText } from './support/text.js';
import { stockProduct } from './support/products.js';

let app;
let browser;
let page;
let invokes;
let counter;
let vehicleId;
/** The invoice of the first test, corrected and exchanged by the later ones. */
let sale;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const product = (name, code, barcode, pricePaisa) => stockProduct({ name, code, barcode, retailPricePaisa: pricePaisa });

const must = (name, args) => invokes.must(name, args);

async function invoicesToday() {
  const { today } = await must('pos_context');
  const filter = { dateFrom: today, dateTo: today, q: '', customerId: null, includeDeleted: false, limit: 50, offset: 0 };
  return (await must('list_invoices', { filter })).rows;
}

const printed = () => page.evaluate(() => window.__printed);

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Lube', industry: 'oil_change', owner }));
  counter = new Counter(page);

  await must('save_product', { id: null, input: { data: product('Engine oil 4L', 'EO4', '8964000300033', 600_000), image: { kind: 'keep' } } });
  await must('save_product', { id: null, input: { data: product('Gear oil 1L', 'GO1', '8964000400044', 150_000), image: { kind: 'keep' } } });
  await must('save_product', { id: null, input: { data: product('Oil filter', 'OF1', '8964000500055', 80_000), image: { kind: 'keep' } } });
  const customer = {
    kind: 'individual', name: 'Bilal Ahmed', companyName: '', phone: '03211234567', phone2: '', email: '', address: '', area: '', city: '',
    cnic: '', ntn: '', gstNumber: '', salesPersonId: null, discountKind: 'none', maxDiscountValue: 0, creditLimitPaisa: null, notes: '', isActive: true,
  };
  const saved = await must('save_customer', { id: null, input: customer });
  vehicleId = (await must('save_vehicle', {
    id: null,
    input: {
      customerId: saved.id, regNo: 'LEA-1234', vehicleType: 'car', make: 'Toyota', model: 'Corolla', modelYear: null,
      color: '', lastOdometerKm: 42_000, intervalKm: 5_000, notes: '', isActive: true,
    },
  })).id;
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: true, pageSize: 'a5', roundToRupee: false } });
  await must('set_module', { module: 'exchanges', enabled: true });
  // The module just switched on reaches the page with a fresh status record.
  await page.reload();
  await invokes.watch();
  await new Shell(page).waitForHome(owner.name);
  // The browser's print dialog would stop the page: keep what each print shows instead.
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => {
      const root = document.querySelector('[data-testid="print-root"]');
      const doc = root?.querySelector('[data-testid$="-print"]');
      window.__printed.push({ size: root?.getAttribute('data-size'), doc: doc?.getAttribute('data-testid'), text: doc?.textContent });
    };
  });
  await page.getByTestId('main-nav').getByRole('link', { name: 'POS' }).click();
  await counter.itemBox().waitFor();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('a customer picked by registration brings their only vehicle and its interval; the odometer, then the items', async () => {
  await counter.pickCustomer('LEA-1234');
  const odometer = page.getByLabel('Odometer (km)');
  await page.waitForFunction(() => document.activeElement?.closest('label')?.textContent?.startsWith('Odometer (km)'));
  assert.equal(await page.locator('#pos-vehicle').inputValue(), String(vehicleId));
  assert.equal(await odometer.getAttribute('placeholder'), '42000');
  assert.equal(await page.getByLabel('Next change after (km)').inputValue(), '5000');

  await page.keyboard.type('43500');
  await page.keyboard.press('Enter');
  await counter.waitForItemBoxFocus();
  await counter.scan('8964000300033');
  await counter.waitForLines(1);
  await counter.waitForSettled();
  await page.getByRole('status').filter({ hasText: 'Next change at 48,500 km' }).waitFor();

  await page.screenshot({ path: join(outputDir, 'counter-vehicle-steps.png') });
  // The customer, under it the vehicle with the reading typed and the usual interval, the native
  // next change, then the item box and the line.
  const shown = await shownText(page.locator('main'));
  assertInOrder(assert, shown, ['Bilal Ahmed', '03211234567', 'Vehicle', 'Odometer (km)', 'Next change after (km)', 'Next change at 48,500 km']);
  assert.match(shown, /Next change at 48,500 km ?expected around \d\d-\d\d-\d{4}/);
  assert.match(await page.locator('#pos-vehicle option:checked').textContent(), /^LEA-1234 \W Toyota \W Corolla/);
  assert.equal(await odometer.inputValue(), '43500');
  assert.equal(await page.getByLabel('Next change after (km)').inputValue(), '5000');
  assert.match(await shownText(counter.lineRows().first()), /Engine oil 4L .*Rs\. 6,000 Rs\. 6,000$/);
  const nextChange = await page.getByRole('status').filter({ hasText: 'Next change at' }).boundingBox();
  assert.ok(nextChange.y < (await counter.itemBox().boundingBox()).y, 'the vehicle stands above the item box');

  await counter.save();
  // A workshop's next customer starts with the picker.
  await page.getByPlaceholder('Registration, name or phone').waitFor();
  await page.keyboard.press('Escape');
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  const [row] = await invoicesToday();
  sale = await must('get_invoice', { id: row.id });
  assert.equal(sale.vehicle.regNo, 'LEA-1234');
  assert.equal(sale.customer.name, 'Bilal Ahmed');
  assert.deepEqual([sale.invoice.odometerKm, sale.invoice.nextDueKm], [43_500, 48_500]);
  assert.equal(sale.invoice.totalPaisa, 600_000);
  const [print] = (await printed()).slice(-1);
  assert.equal(print.doc, 'invoice-print');
  assert.match(print.text, /Vehicle.*LEA-1234.*Odometer.*43,500 km.*Next change at.*48,500 km/);
});

test('a stored invoice corrected at the counter keeps its number and records the reason', async () => {
  const before = (await invoicesToday()).length;
  const number = sale.invoice.invoiceNo;
  await page.evaluate((id) => {
    window.location.hash = `#/pos?edit=${id}`;
  }, sale.invoice.id);
  await page.getByRole('heading', { name: `Correcting ${number}` }).waitFor();
  await counter.waitForLines(1);
  await counter.waitForSettled();
  assert.equal(await page.locator('#pos-vehicle').inputValue(), String(vehicleId));

  await counter.itemBox().focus();
  await counter.scan('8964000500055');
  await counter.waitForLines(2);
  await counter.waitForSettled();
  assert.equal(await counter.total(), 'Rs. 6,800');
  await page.keyboard.press('Control+Enter');
  const reasonDialog = page.getByRole('dialog', { name: `Save the correction to ${number}` });
  await reasonDialog.waitFor();
  await reasonDialog.getByLabel('Reason').fill('filter left off the bill');
  await page.screenshot({ path: join(outputDir, 'counter-correction-reason.png') });
  assert.match(await shownText(reasonDialog), new RegExp(`^Save the correction to ${number} `));
  assert.equal(await reasonDialog.getByLabel('Reason').inputValue(), 'filter left off the bill');

  const printsBefore = (await printed()).length;
  await reasonDialog.getByRole('button', { name: 'Save correction' }).click();
  await counter.message(`Invoice ${number} corrected.`).waitFor();
  assert.match(await counter.savedBanner().textContent(), new RegExp(`Saved ${number}`));
  await page.getByRole('heading', { name: 'Point of sale' }).waitFor();
  assert.equal(new URL(page.url()).hash, '#/pos');

  const stored = await must('get_invoice', { id: sale.invoice.id });
  assert.equal(stored.invoice.invoiceNo, number);
  assert.equal(stored.invoice.editCount, 1);
  assert.equal(stored.invoice.totalPaisa, 680_000);
  assert.deepEqual(stored.items.map((i) => i.description), ['Engine oil 4L', 'Oil filter']);
  assert.equal((await invoicesToday()).length, before, 'a correction is not a new invoice');
  // The revised bill prints after the banner shows.
  await page.waitForFunction((n) => window.__printed.length === n, printsBefore + 1);
  const [print] = (await printed()).slice(-1);
  assert.match(print.text, new RegExp(`Invoice · revised ×1No\\.${number}`));
  sale = stored;
});

test('an exchange bill takes the goods back as payment and saves the return and the new sale together', async () => {
  const before = (await printed()).length;
  const oil = sale.items.find((i) => i.description === 'Engine oil 4L');
  const handOver = {
    invoiceId: sale.invoice.id, invoiceNo: sale.invoice.invoiceNo, customerId: sale.customer.id,
    lines: [{ invoiceItemId: oil.id, qtyMilli: 1000, restock: true }], reason: 'wrong grade', valuePaisa: oil.lineTotalPaisa,
  };
  // As the return dialog hands it over from another screen: the counter's address with the
  // exchange in its navigation state.
  await page.getByTestId('main-nav').getByRole('link', { name: 'Home' }).click();
  await counter.itemBox().waitFor({ state: 'detached' });
  await page.evaluate((exchange) => {
    history.pushState({ usr: { exchange }, key: 'exchange', idx: (history.state?.idx ?? 0) + 1 }, '', '#/pos');
    window.dispatchEvent(new PopStateEvent('popstate', { state: history.state }));
  }, handOver);
  await page.getByRole('heading', { name: `Exchange for ${sale.invoice.invoiceNo}` }).waitFor();
  await page.getByTestId('pick-customer').filter({ hasText: 'Bilal Ahmed' }).waitFor();

  await counter.itemBox().focus();
  await counter.scan('8964000400044');
  await counter.waitForLines(1);
  await counter.scan('5*8964000400044');
  // Six litres of gear oil (Rs 9,000) against Rs 6,000 of engine oil back: Rs 3,000 to pay.
  await counter.waitForTotal('Rs. 9,000');
  await counter.waitForSettled();
  assert.equal(await counter.lineRows().count(), 1);
  const panel = page.getByTestId('exchange-panel');
  assert.equal(await panel.textContent(), `Goods back from ${sale.invoice.invoiceNo}Rs. -6,000To payRs. 3,000`);
  await page.screenshot({ path: join(outputDir, 'counter-exchange.png') });
  const shown = await shownText(page.locator('aside'));
  assert.match(shown, new RegExp(`Total Rs\\. 9,000 .*Goods back from ${sale.invoice.invoiceNo} Rs\\. -6,000 To pay Rs\\. 3,000`));

  const banner = await counter.save();
  const newNumber = banner.match(/^Saved (\S+) · Rs\. 9,000/)[1];
  assert.notEqual(newNumber, sale.invoice.invoiceNo);
  await page.waitForFunction((n) => window.__printed.length === n, before + 2);
  assert.deepEqual((await printed()).slice(before).map((p) => p.doc).sort(), ['credit-note-print', 'invoice-print']);

  const [row] = await invoicesToday();
  const fresh = await must('get_invoice', { id: row.id });
  assert.equal(fresh.invoice.invoiceNo, newNumber);
  assert.equal(fresh.invoice.totalPaisa, 900_000);
  // The goods back pay Rs 6,000 of it, cash the rest.
  assert.deepEqual(fresh.payments.map((p) => [p.code, p.amountPaisa]), [['exchange', 600_000], ['cash', 300_000]]);
  assert.equal(fresh.invoice.creditPaisa, 0);
  const original = await must('get_invoice', { id: sale.invoice.id });
  assert.equal(original.returnedPaisa, 600_000);
});
