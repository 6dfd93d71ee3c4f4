// The invoices screen against the real program: a bill found and opened, corrected under its own
// number, partly returned with its credit note printed, exchanged at the counter, a printed
// receipt code checked, and a warranty looked up and claimed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { Shell } from './pages/shell.js';
import { Counter } from './pages/counter.js';
import { Invoices } from './pages/invoices.js';
import { shownText } from './support/text.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';

let app;
let browser;
let page;
let invokes;
let counter;
let invoices;
/** The bill corrected, returned from and exchanged; the bill with the warranty. */
let sale;
let warrantySale;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const product = (name, code, barcode, pricePaisa, warrantyMonths = 0) =>
  stockProduct({ name, code, barcode, retailPricePaisa: pricePaisa, warrantyMonths });

const must = (name, args) => invokes.must(name, args);

async function invoicesToday() {
  const { today } = await must('pos_context');
  const filter = { dateFrom: today, dateTo: today, q: '', customerId: null, includeDeleted: false, limit: 50, offset: 0 };
  return (await must('list_invoices', { filter })).rows;
}

const printed = () => page.evaluate(() => window.__printed);

/** A sale to Sara Ahmed of the scanned codes, saved at the counter; answers the stored invoice. */
async function sellToSara(codes) {
  await page.getByTestId('main-nav').getByRole('link', { name: 'POS' }).click();
  await counter.itemBox().waitFor();
  await counter.pickCustomer('Sara');
  await counter.itemBox().focus();
  // One scan at a time, each priced before the next: a repeated code adds to its line.
  for (const [i, code] of codes.entries()) {
    await counter.scan(code);
    await counter.waitForLines(new Set(codes.slice(0, i + 1)).size);
    await counter.waitForSettled();
  }
  await counter.save();
  const [row] = await invoicesToday();
  return must('get_invoice', { id: row.id });
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Store', industry: 'general_store', owner }));
  counter = new Counter(page);
  invoices = new Invoices(page);

  await must('save_product', { id: null, input: { data: product('Cooking oil 5L', 'CO5', '8964000100011', 250_000), image: { kind: 'keep' } } });
  await must('save_product', { id: null, input: { data: product('Basmati rice 1kg', 'BR1', '8964000200022', 45_000), image: { kind: 'keep' } } });
  await must('save_product', { id: null, input: { data: product('Power bank 10000', 'PB10', '8964000600066', 300_000, 12), image: { kind: 'keep' } } });
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false, pageSize: 'a5', roundToRupee: false } });
  const customer = {
    kind: 'individual', name: 'Sara Ahmed', companyName: '', phone: '03001234567', phone2: '', email: '', address: '', area: '', city: '',
    cnic: '', ntn: '', gstNumber: '', salesPersonId: null, discountKind: 'none', maxDiscountValue: 0, creditLimitPaisa: null, notes: '', isActive: true,
  };
  await must('save_customer', { id: null, input: customer });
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

  // Two cans of oil and a bag of rice; then a power bank with a year's warranty.
  sale = await sellToSara(['8964000100011', '8964000100011', '8964000200022']);
  assert.equal(sale.invoice.totalPaisa, 545_000);
  warrantySale = await sellToSara(['8964000600066']);
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('the day\'s invoices are listed, found by number and opened as printed', async () => {
  await invoices.open();
  await invoices.rows().nth(1).waitFor();
  assert.equal(await invoices.rows().count(), 2);
  await page.screenshot({ path: join(outputDir, 'invoices-list.png') });
  const listed = await shownText(page.locator('main'));
  assert.match(listed, /^Invoices Warranty Verify a receipt New sale /);
  assert.match(listed, / Invoice Time Customer Items Total On account By /);
  // Newest first; the first bill has two lines: two cans of oil and a bag of rice.
  const rows = await Promise.all((await invoices.rows().all()).map(shownText));
  assert.deepEqual(rows.map((row) => row.replace(/ \d\d:\d\d /, ' hh:mm ')), [
    `${warrantySale.invoice.invoiceNo} hh:mm Sara Ahmed03001234567 1 Rs. 3,000 Imran Khan`,
    `${sale.invoice.invoiceNo} hh:mm Sara Ahmed03001234567 2 Rs. 5,450 Imran Khan`,
  ]);
  assert.match(listed, /Showing 2 of 2 .*Net sales Rs\. 8,450/);
  // The key after "Show deleted" reaches the newest bill: its cells draw the row's ring.
  await page.getByLabel('Show deleted').focus();
  await page.keyboard.press('Tab');
  const ringed = await invoices.rows().first().evaluate((row) => row === document.activeElement && [...row.cells].every((cell) => getComputedStyle(cell).boxShadow.includes('rgb(38, 68, 217)')));
  assert.ok(ringed, 'the focused row shows no ring');
  await page.screenshot({ path: join(outputDir, 'invoices-row-focus.png') });

  await invoices.search(sale.invoice.invoiceNo);
  assert.equal(await invoices.rows().count(), 1);
  const view = await invoices.openInvoice(sale.invoice.invoiceNo);
  assert.equal(new URL(page.url()).hash, `#/sales?open=${sale.invoice.id}`);
  assert.deepEqual(await invoices.actions(view), ['Return', 'Exchange', 'Correct', 'Delete']);
  await page.screenshot({ path: join(outputDir, 'invoices-view.png') });
  const shown = await shownText(view);
  assert.match(shown, new RegExp(`Invoice ${sale.invoice.invoiceNo}`));
  // The shop prints on A5: the view offers the other papers and the pick list.
  assert.deepEqual(await view.getByRole('button').allInnerTexts(), [
    'Print', 'A4', 'A6', 'Receipt (80 mm)', 'Pick list', 'Return', 'Exchange', 'Correct', 'Delete', 'Close',
  ]);
  // All on one row, nothing wrapped: the buttons share a band of the window's height.
  const boxes = await Promise.all(
    ['Print', 'Receipt (80 mm)', 'Pick list', 'Return', 'Exchange', 'Correct', 'Delete'].map((name) =>
      view.getByRole('button', { name, exact: true }).boundingBox(),
    ),
  );
  assert.ok(Math.max(...boxes.map((b) => b.y)) < Math.min(...boxes.map((b) => b.y + b.height)), 'the actions wrap onto a second row');
  // The invoice itself, as printed on paper.
  assert.match(shown, / Customer Sara Ahmed Phone 03001234567 /);
  assert.match(shown, / 1 Cooking oil 5L \(CO5\) 2 2,500 5,000 2 Basmati rice 1kg \(BR1\) 1 450 450 Total Rs\. 5,450 /);
  await invoices.closeView(sale.invoice.invoiceNo);
});

test('a stored invoice corrected from its view keeps its number and shows it was revised', async () => {
  const number = sale.invoice.invoiceNo;
  await invoices.open();
  await invoices.search(number);
  const view = await invoices.openInvoice(number);
  await view.getByRole('button', { name: 'Correct' }).click();
  await page.getByRole('heading', { name: `Correcting ${number}` }).waitFor();
  assert.equal(new URL(page.url()).hash, `#/pos?edit=${sale.invoice.id}`);
  await counter.waitForSettled();
  await counter.itemBox().focus();
  await counter.scan('8964000200022');
  await page.waitForFunction(() => document.querySelector('[data-testid="pos-total"]')?.textContent === 'Rs. 5,900');
  await counter.waitForSettled();
  await page.keyboard.press('Control+Enter');
  const reason = page.getByRole('dialog', { name: `Save the correction to ${number}` });
  await reason.getByLabel('Reason').fill('second bag of rice');
  await reason.getByRole('button', { name: 'Save correction' }).click();
  await counter.message(`Invoice ${number} corrected.`).waitFor();

  await invoices.open();
  await invoices.search(number);
  // The list first shows what it read before the correction, then reads the bill again.
  await invoices.rows().filter({ hasText: 'Rs. 5,900' }).waitFor();
  assert.equal(await invoices.rows().count(), 1, 'the correction is no new invoice');
  const reopened = await invoices.openInvoice(number);
  // Like the list, the view may first show the bill as it read it before.
  await reopened.getByRole('paragraph').first().filter({ hasText: / · revised ×1$/ }).waitFor();
  sale = await must('get_invoice', { id: sale.invoice.id });
  assert.equal(sale.invoice.invoiceNo, number);
  assert.equal(sale.invoice.totalPaisa, 590_000);
});

test('part of an invoice is returned with a printed credit note; the invoice can then no longer be corrected', async () => {
  const number = sale.invoice.invoiceNo;
  const before = (await printed()).length;
  await invoices.open();
  await invoices.search(number);
  const view = await invoices.openInvoice(number);
  await view.getByRole('button', { name: 'Return' }).click();
  const dialog = page.getByRole('dialog', { name: `Return from ${number}` });
  await invoices.takeBack(dialog, { 'Cooking oil 5L': '3' }, 'leaking can');
  await dialog.getByRole('alert').filter({ hasText: 'Check the quantities: you cannot return more than is left.' }).waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Return 1 item' }).isDisabled(), true);
  await dialog.getByLabel('Quantity returned of Cooking oil 5L').fill('1');
  await page.screenshot({ path: join(outputDir, 'invoices-return.png') });
  const asked = await shownText(dialog);
  assert.match(asked, new RegExp(`^Return from ${number} `));
  assert.match(asked, / Item Sold Can return Returning Back to stock Cooking oil 5L Rs\. 5,000 2 2 Basmati rice 1kg Rs\. 900 2 2 /);
  assert.equal(await dialog.getByLabel('Quantity returned of Cooking oil 5L').inputValue(), '1');
  assert.equal(await dialog.getByLabel('Put Cooking oil 5L back in stock').isChecked(), true);
  assert.match(asked, /Refund .*Paid out by/);
  assert.match(asked, /Cash back /);
  assert.match(asked, / Return everything /);
  assert.equal(await dialog.getByRole('button', { name: 'Return 1 item' }).isEnabled(), true);
  await dialog.getByRole('button', { name: 'Return 1 item' }).click();
  await dialog.waitFor({ state: 'detached' });

  await page.waitForFunction((n) => window.__printed.length === n + 1, before);
  const [note] = (await printed()).slice(before);
  assert.equal(note.doc, 'credit-note-print');
  assert.equal(note.size, 'a5');
  const [ret] = await must('list_returns', { invoiceId: sale.invoice.id });
  assert.match(note.text, new RegExp(`Credit noteNo\\.${ret.returnNo}Against invoice${number}.*Reasonleaking can.*Cooking oil 5L12,500Refund \\(Cash back\\)Rs\\. 2,500`));
  assert.equal(ret.totalPaisa, 250_000);

  const notes = view.getByTestId('credit-notes');
  await notes.waitFor();
  await page.waitForFunction(() => ![...document.querySelectorAll('[role="dialog"] button')].some((b) => b.textContent === 'Correct'));
  assert.deepEqual(await invoices.actions(view), ['Return', 'Exchange']);
  const listedNote = await shownText(notes);
  assert.match(listedNote, new RegExp(`^Credit notes ${ret.returnNo} .*leaking can .*Rs\\. 2,500 .*Print`));
  await invoices.closeView(number);
  // The list shows what came back under the total.
  await page.waitForFunction(() => document.querySelector('[data-testid="invoice-row"]')?.textContent.includes('−Rs. 2,500'));
});

test('an exchange from the view opens the counter with the goods back and stores the new bill', async () => {
  const number = sale.invoice.invoiceNo;
  const before = (await printed()).length;
  await invoices.open();
  await invoices.search(number);
  const view = await invoices.openInvoice(number);
  await view.getByRole('button', { name: 'Exchange' }).click();
  const dialog = page.getByRole('dialog', { name: `Exchange from ${number}` });
  await invoices.takeBack(dialog, { 'Basmati rice 1kg': '2' }, 'wants oil instead');
  assert.equal(await dialog.getByLabel('Refund').count(), 0);
  await dialog.getByRole('button', { name: 'Exchange 1 line' }).click();

  await page.getByRole('heading', { name: `Exchange for ${number}` }).waitFor();
  await page.getByTestId('pick-customer').filter({ hasText: 'Sara Ahmed' }).waitFor();
  await counter.itemBox().focus();
  await counter.scan('8964000100011');
  await counter.waitForLines(1);
  await counter.waitForSettled();
  // A can of oil (Rs 2,500) against two bags of rice back (Rs 900): Rs 1,600 to pay.
  assert.equal(await page.getByTestId('exchange-panel').textContent(), `Goods back from ${number}Rs. -900To payRs. 1,600`);
  const banner = await counter.save();
  const newNumber = banner.match(/^Saved (\S+) · Rs\. 2,500/)[1];
  assert.notEqual(newNumber, number);
  await page.waitForFunction((n) => window.__printed.length === n + 1, before);
  assert.equal((await printed()).at(-1).doc, 'credit-note-print');

  const original = await must('get_invoice', { id: sale.invoice.id });
  assert.equal(original.returnedPaisa, 340_000);
  assert.deepEqual(original.items.map((i) => [i.description, i.returnedMilli]), [['Cooking oil 5L', 1000], ['Basmati rice 1kg', 2000]]);
  const returns = await must('list_returns', { invoiceId: sale.invoice.id });
  assert.equal(returns.length, 2);
});

test('a printed receipt code is checked offline, and a changed one is caught', async () => {
  await invoices.open();
  await page.getByRole('button', { name: 'Verify a receipt' }).click();
  const dialog = page.getByRole('dialog', { name: 'Verify a receipt' });
  const box = dialog.getByLabel('Receipt code');
  await box.fill(`  ${warrantySale.qrCode}\n`);
  await box.press('End');
  await box.press('Enter');
  const result = dialog.getByTestId('verify-result');
  await result.waitFor();
  const { today } = await must('pos_context');
  const [y, m, d] = today.split('-');
  assert.equal(await result.textContent(), `Genuine: matches this shop's records.${warrantySale.invoice.invoiceNo} · ${d}-${m}-${y} · Rs. 3,000`);
  await page.screenshot({ path: join(outputDir, 'invoices-verify.png') });
  const shown = await shownText(dialog);
  assert.match(shown, new RegExp(`Genuine: matches this shop's records\\. ?${warrantySale.invoice.invoiceNo} · ${d}-${m}-${y} · Rs\\. 3,000`));

  // The same code claiming another total no longer carries the shop's signature.
  const forged = warrantySale.qrCode.replace('300000', '30000');
  assert.notEqual(forged, warrantySale.qrCode);
  await box.fill(forged);
  await dialog.getByRole('button', { name: 'Check' }).click();
  await result.filter({ hasText: 'Not genuine: this code was not made by this shop or has been changed.' }).waitFor();
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });
});

test('a warranty is found by invoice number and marked claimed with what was done', async () => {
  await invoices.open();
  await page.getByRole('button', { name: 'Warranty' }).click();
  const dialog = page.getByRole('dialog', { name: 'Warranty' });
  await dialog.getByRole('searchbox').fill(warrantySale.invoice.invoiceNo);
  const card = dialog.getByTestId('warranty-row');
  await card.waitFor();
  assert.equal(await card.count(), 1);
  assert.match(await card.textContent(), new RegExp(`Power bank 10000Active${warrantySale.invoice.invoiceNo} · Sara Ahmed · 03001234567`));
  assert.match(await card.textContent(), /\d\d-\d\d-\d{4} to \d\d-\d\d-\d{4}36[456] days left/);
  await page.screenshot({ path: join(outputDir, 'invoices-warranty.png') });
  const shown = await shownText(dialog);
  assert.match(shown, /Power bank 10000 Active .*Sara Ahmed .*days left .*Mark claimed/);

  await card.getByLabel('What was done').fill('swapped for a new unit');
  await card.getByRole('button', { name: 'Mark claimed' }).click();
  await card.getByText('Claimed', { exact: true }).waitFor();
  assert.match(await card.textContent(), /swapped for a new unit/);
  assert.equal(await card.getByRole('button').textContent(), 'Reopen');
  assert.equal(await card.getByLabel('What was done').inputValue(), '');
});
