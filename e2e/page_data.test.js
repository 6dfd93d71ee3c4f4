// The page's data as a shop meets it: date boxes in the shop's DD-MM-YYYY under a browser set to
// en-US, with their calendar worked by keyboard; and screens that show what a write changed at
// once, well inside the cache's 30 s: the stock list after a sale, the counter's search after a
// purchase. Each screen is read once before the write, so a stale cache would still show it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { pngSize } from './support/geometry.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';
import { chooseTab } from './support/tabs.js';
import { Shell } from './pages/shell.js';
import { Counter } from './pages/counter.js';
import { Inventory } from './pages/inventory.js';
import { Invoices } from './pages/invoices.js';
import { Purchases } from './pages/purchases.js';

let app;
let browser;
let page;
let invokes;
let today;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
const must = (name, args) => invokes.must(name, args);
const dmy = (iso) => iso.split('-').reverse().join('-');
/** Far less than the cache's 30 s: a screen that waited for its data to go stale fails. */
const atOnce = { timeout: 5000 };

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Store', industry: 'general_store', owner }));
  const oil = await must('save_product', {
    id: null,
    input: { data: stockProduct({ name: 'Cooking oil 5L', code: 'CO5', costPaisa: 100_000, retailPricePaisa: 150_000 }), image: { kind: 'keep' } },
  });
  await must('adjust_stock', {
    input: { variantId: oil.variantId, warehouseId: null, batchId: null, mode: 'add', qtyMilli: 10_000, reason: 'opening count', serials: [] },
  });
  ({ today } = await must('pos_context'));
  await page.reload();
  await invokes.watch();
  await new Shell(page).waitForHome(owner.name);
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test("the invoice list's From box reads the shop's DD-MM-YYYY under an en-US browser, and its calendar works by keyboard", async () => {
  assert.equal(await page.evaluate(() => navigator.language), 'en-US');
  await new Invoices(page).open();
  const from = page.locator('#sales-from');
  assert.equal(await from.inputValue(), dmy(today));
  assert.match(await from.inputValue(), /^\d{2}-\d{2}-\d{4}$/);

  await page.setViewportSize({ width: 1280, height: 720 });
  await from.focus();
  await page.keyboard.press('Alt+ArrowDown');
  const popup = page.getByTestId('date-popup');
  await popup.waitFor();
  const shot = join(outputDir, 'date-field-popup.png');
  await page.screenshot({ path: shot });
  const size = pngSize(shot);
  assert.deepEqual([size.width, size.height], [1280, 720]);

  // A day back and a week back, then Enter: the box reads that date, the list asks for it.
  await invokes.clear();
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowUp');
  await page.keyboard.press('Enter');
  await popup.waitFor({ state: 'detached' });
  const eightDaysBack = new Date(Date.parse(`${today}T00:00:00Z`) - 8 * 86_400_000).toISOString().slice(0, 10);
  assert.equal(await from.inputValue(), dmy(eightDaysBack));
  await invokes.answered('list_invoices');
  const [sent] = (await invokes.sent('list_invoices')).slice(-1);
  assert.equal(sent.args.filter.dateFrom, eightDaysBack);

  // Typed without separators, and an impossible date refused with the field's error line.
  await from.fill('31042026');
  await from.press('Tab');
  assert.equal(await from.getAttribute('aria-invalid'), 'true');
  const line = await from.getAttribute('aria-describedby');
  assert.equal(await page.locator(`[id="${line}"]`).textContent(), 'Not a date of the calendar. Type it as DD-MM-YYYY.');
  await from.fill(dmy(today).replaceAll('-', ''));
  await from.press('Tab');
  assert.equal(await from.inputValue(), dmy(today));
  assert.equal(await from.getAttribute('aria-invalid'), null);
  await page.setViewportSize({ width: 1366, height: 768 });
});

/** The "in stock" cell of the oil in the stock list. */
const stockCell = () => page.getByTestId('stock-list').getByRole('row').filter({ hasText: 'Cooking oil 5L' }).getByRole('cell').nth(2);

test('a sale shows in the stock list as soon as Inventory opens', async () => {
  const inventory = new Inventory(page);
  await inventory.open();
  await stockCell().filter({ hasText: /^10$/ }).waitFor();

  const counter = new Counter(page);
  await page.getByTestId('main-nav').getByRole('link', { name: 'POS' }).click();
  await counter.itemBox().waitFor();
  await counter.itemBox().focus();
  await counter.scan('CO5');
  await counter.waitForLines(1);
  await counter.waitForSettled();
  await counter.save();

  await inventory.open();
  await stockCell().filter({ hasText: /^9$/ }).waitFor(atOnce);
});

test("a purchase received shows in the counter's item search at once", async () => {
  const counter = new Counter(page);
  /** Waits until the oil's suggestion shows `qty` in stock (its own line of the option). */
  const suggested = (qty, options = {}) =>
    page.waitForFunction(
      (q) =>
        [...document.querySelectorAll('[role="listbox"] [role="option"]')].some(
          (o) => o.innerText.includes('Cooking oil 5L') && o.innerText.split('\n').map((l) => l.trim()).includes(q),
        ),
      String(qty),
      options,
    );
  await page.getByTestId('main-nav').getByRole('link', { name: 'POS' }).click();
  await counter.itemBox().waitFor();
  const { rows } = await must('search_products', {
    filter: { q: 'CO5', categoryId: null, kind: null, includeInactive: true, lowStock: false, limit: 5, offset: 0 },
  });
  const held = rows.find((r) => r.code === 'CO5').stockMilli / 1000;
  await counter.itemBox().pressSequentially('Cooking');
  await suggested(held);
  await counter.itemBox().fill('');

  const purchases = new Purchases(page);
  // The purchases tab by its address, without a reload that would empty the cache.
  await page.evaluate(() => {
    window.location.hash = '#/inventory?tab=purchases';
  });
  await page.getByRole('heading', { level: 1, name: 'Inventory' }).waitFor();
  await chooseTab(page, 'Purchases');
  await page.getByTestId('stock-in').click();
  await page.getByRole('heading', { name: 'Stock in' }).waitFor();
  await purchases.scan('5*CO5');
  await purchases.waitForLines(1);
  await page.getByLabel('Cost price 1').fill('1000');
  await page.getByTestId('save-purchase').click();
  await purchases.orderDialog().getByRole('heading', { name: /· Received$/ }).waitFor();
  await purchases.closeDialog();

  await page.getByTestId('main-nav').getByRole('link', { name: 'POS' }).click();
  await counter.itemBox().waitFor();
  await counter.itemBox().pressSequentially('Cooking');
  await suggested(held + 5, atOnce);
});
