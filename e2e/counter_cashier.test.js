// A workshop's counter worked by keyboard as a cashier does, against the real program: the focus
// after each step, what the saved banners and the exchange's credit note say, Urdu names beside
// Latin ones, and the accessibility check of the screens a cashier and owner use most.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { seriousViolations } from './support/axe.js';
import { Counter } from './pages/counter.js';
import { Invoices } from './pages/invoices.js';
import { Products } from './pages/products.js';
import { Customers } from './pages/customers.js';
import { Accounts } from './pages/accounts.js';
import { Shell } from './pages/shell.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';

let app;
let browser;
let page;
let invokes;
let counter;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
const must = (name, args) => invokes.must(name, args);
const printed = () => page.evaluate(() => window.__printed);
const product = (name, code, pricePaisa) => stockProduct({ name, code, retailPricePaisa: pricePaisa });

/** Both window sizes a counter is used at; the test ends at the first. */
async function shootBothSizes(name) {
  for (const [width, height] of [[1920, 1080], [1280, 720]]) {
    await page.setViewportSize({ width, height });
    await page.screenshot({ path: join(outputDir, `${name}-${width}x${height}.png`) });
  }
}

async function assertNoSeriousViolations(screen) {
  const found = await seriousViolations(page);
  assert.deepEqual(found, [], `${screen}: serious or critical accessibility violations: ${JSON.stringify(found)}`);
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Autos', industry: 'oil_change', owner }));
  counter = new Counter(page);
  await page.setViewportSize({ width: 1280, height: 720 });
  await must('save_product', { id: null, input: { data: product('Brake pads front', 'BP100', 700_000), image: { kind: 'keep' } } });
  await must('save_product', { id: null, input: { data: product('Oil filter', 'OF-100', 110_000), image: { kind: 'keep' } } });
  await must('save_product', { id: null, input: { data: product('ایئر فلٹر', 'AF-9', 90_000), image: { kind: 'keep' } } });
  const customer = {
    kind: 'individual', name: 'Bilal Ahmed', companyName: '', phone: '03211234567', phone2: '', email: '', address: '', area: '', city: '',
    cnic: '', ntn: '', gstNumber: '', salesPersonId: null, discountKind: 'none', maxDiscountValue: 0, creditLimitPaisa: null, notes: '', isActive: true,
  };
  await must('save_customer', { id: null, input: customer });
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: true, pageSize: 'a5', roundToRupee: false } });
  await must('set_module', { module: 'exchanges', enabled: true });
  await page.reload();
  await invokes.watch();
  await new Shell(page).waitForHome(owner.name);
  // Keep what each print shows; the print root stays for a look in print media.
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => {
      const doc = document.querySelector('[data-testid="print-root"] [data-testid$="-print"]');
      window.__printed.push({ doc: doc?.getAttribute('data-testid'), text: doc?.textContent });
    };
  });
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('by keyboard: the counter opens in the item box, and after a sale the picker closed with Esc leaves it there', async () => {
  const pos = page.getByTestId('main-nav').getByRole('link', { name: 'POS' });
  await pos.focus();
  await page.keyboard.press('Enter');
  await counter.waitForItemBoxFocus();
  // Typed where the focus is, as a scanner does.
  await page.keyboard.type('BP100');
  await page.keyboard.press('Enter');
  await counter.waitForLines(1);
  await counter.waitForSettled();
  assert.equal(await counter.lineRows().first().getByRole('button').last().getAttribute('aria-label'), 'Remove Brake pads front');
  await counter.lineRows().first().getByLabel('Qty, Brake pads front').waitFor();

  await page.keyboard.press('F4');
  await page.keyboard.type('10000');
  const banner = await counter.save();
  assert.match(banner, /Give change Rs\. 3,000/);
  // A workshop's next customer starts with the picker; Esc leaves a walk-in bill and the item box.
  await page.getByPlaceholder('Registration, name or phone').waitFor();
  await page.keyboard.press('Escape');
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  await counter.waitForItemBoxFocus();
  await page.keyboard.type('OF-100');
  await page.keyboard.press('Enter');
  await counter.waitForLines(1);
  await counter.waitForSettled();
  assert.equal(await page.getByLabel(/Cash received/).inputValue(), '');
});

test('an Urdu name sits with its code and is drawn at the size of the Latin text', async () => {
  await page.keyboard.type('AF-9');
  await page.keyboard.press('Enter');
  await counter.waitForLines(2);
  await counter.waitForSettled();
  const cell = counter.lineRows().nth(1).locator('td').nth(1);
  const name = await cell.locator('bdi').boundingBox();
  const code = await cell.getByText('AF-9', { exact: true }).boundingBox();
  assert.ok(Math.abs(name.x - code.x) < 2, `the name starts where its code does (${name.x} / ${code.x})`);
  // The matched face is found on this system and drawn a quarter larger than the plain one.
  const [matched, plain] = await page.evaluate(async () => {
    const width = (family) => {
      const span = document.createElement('span');
      span.style.font = `16px ${family}`;
      span.textContent = 'ایئر فلٹر';
      document.body.append(span);
      const w = span.getBoundingClientRect().width;
      span.remove();
      return w;
    };
    await document.fonts.load('16px "Naskh Matched"', 'ا');
    return [width('"Naskh Matched"'), width('"Noto Naskh Arabic"')];
  });
  assert.ok(Math.abs(matched / plain - 1.25) < 0.03, `matched ${matched} px, plain ${plain} px`);

  await assertNoSeriousViolations('counter');
  await shootBothSizes('counter-after-sale');
});

test("an exchange's credit note names the new bill and the cash given back", async () => {
  await page.keyboard.press('Control+Enter');
  await page.getByPlaceholder('Registration, name or phone').waitFor();
  await page.getByPlaceholder('Registration, name or phone').pressSequentially('Bilal');
  await page.getByRole('listbox').getByRole('option').first().waitFor();
  // A filled search box: one clear button (the page's), not the browser's beside it.
  await page.getByRole('dialog').screenshot({ path: join(outputDir, 'customer-picker-search.png') });
  await page.keyboard.press('Enter');
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  await counter.waitForItemBoxFocus();
  await page.keyboard.type('BP100');
  await page.keyboard.press('Enter');
  await counter.waitForLines(1);
  await counter.waitForSettled();
  const saved = (await counter.save()).match(/^Saved (\S+)/)[1];
  await page.keyboard.press('Escape');
  await page.getByRole('dialog').waitFor({ state: 'detached' });

  const invoices = new Invoices(page);
  await invoices.open();
  await invoices.search(saved);
  let view = await invoices.openInvoice(saved);
  await assertNoSeriousViolations('invoice view');
  await view.getByRole('button', { name: 'Exchange' }).click();
  const dialog = page.getByRole('dialog', { name: `Exchange from ${saved}` });
  await invoices.takeBack(dialog, { 'Brake pads front': '1' }, 'wrong side');
  await dialog.getByRole('button', { name: 'Exchange 1 line' }).click();
  await page.getByRole('heading', { name: `Exchange for ${saved}` }).waitFor();
  await counter.waitForItemBoxFocus();
  await page.keyboard.type('OF-100');
  await page.keyboard.press('Enter');
  await counter.waitForLines(1);
  await counter.waitForSettled();
  const before = (await printed()).length;
  const newNumber = (await counter.save()).match(/^Saved (\S+)/)[1];
  await page.waitForFunction((n) => window.__printed.length === n + 2, before);
  const note = (await printed()).slice(before).find((p) => p.doc === 'credit-note-print');
  // Brake pads of 7,000 went back: 1,100 paid the new bill, 5,900 went back in cash.
  assert.match(note.text, new RegExp(`Used for exchange: ${newNumber}Rs\\. 1,100Refund \\(Cash back\\)Rs\\. 5,900TotalRs\\. 7,000$`));

  // The same note printed again from the original bill, looked at as it comes out.
  await invoices.open();
  await invoices.search(saved);
  view = await invoices.openInvoice(saved);
  await view.getByTestId('credit-notes').getByRole('button', { name: 'Print' }).click();
  await page.waitForFunction((n) => window.__printed.length === n + 3, before);
  assert.match((await printed()).at(-1).text, new RegExp(`Used for exchange: ${newNumber}`));
  await invoices.closeView(saved);
  await page.emulateMedia({ media: 'print' });
  await shootBothSizes('exchange-credit-note');
  await page.emulateMedia({ media: 'screen' });
});

test('the product form, the customer form and the day close have no serious accessibility faults', async () => {
  const products = new Products(page);
  await page.getByTestId('main-nav').getByRole('link', { name: /^(Products|Items|Parts)$/ }).click();
  await page.getByRole('heading', { level: 1 }).waitFor();
  await page.getByRole('button', { name: /^Add (product|item|part)$/ }).click();
  await products.form().waitFor();
  await assertNoSeriousViolations('product form');
  await page.keyboard.press('Escape');
  await products.form().waitFor({ state: 'detached' });

  const customers = new Customers(page);
  await customers.open();
  await page.screenshot({ path: join(outputDir, 'customers-search-1280x720.png') });
  const search = customers.search();
  const fits = await search.evaluate((box) => {
    const style = getComputedStyle(box);
    const context = document.createElement('canvas').getContext('2d');
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const room = box.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return context.measureText(box.placeholder).width <= room;
  });
  assert.ok(fits, 'the search placeholder fits its box at 1280 px');
  await page.getByRole('button', { name: 'Add customer' }).click();
  await customers.customerDialog().waitFor();
  await assertNoSeriousViolations('customer form');
  await page.keyboard.press('Escape');
  await customers.customerDialog().waitFor({ state: 'detached' });

  await new Accounts(page).open();
  await new Accounts(page).dayStatus().waitFor();
  await assertNoSeriousViolations('day close');
});
