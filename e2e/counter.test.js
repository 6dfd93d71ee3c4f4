// A sale at the counter against the real program, by keyboard: a barcode scan and a name search
// add the lines, the native preview prices them, Ctrl+Enter saves once however fast it is
// pressed, the invoice prints on the shop's paper and the item box is ready for the next sale.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { Counter } from './pages/counter.js';
import { pngSize } from './support/geometry.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';

let app;
let browser;
let page;
let invokes;
let counter;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const product = (name, code, barcode, pricePaisa) => stockProduct({ name, code, barcode, retailPricePaisa: pricePaisa });

const must = (name, args) => invokes.must(name, args);

/** The width and height a PNG file's header states. */
before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Store', industry: 'general_store', owner }));
  counter = new Counter(page);

  await must('save_product', { id: null, input: { data: product('Cooking oil 5L', 'CO5', '8964000100011', 250_000), image: { kind: 'keep' } } });
  await must('save_product', { id: null, input: { data: product('Basmati rice 1kg', 'BR1', '8964000200022', 45_000), image: { kind: 'keep' } } });
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: true } });
  // The browser's own print dialog would stop the page: count the prints and the paper instead.
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => window.__printed.push(document.querySelector('[data-testid="print-root"]')?.getAttribute('data-size'));
  });
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('a sale by barcode and by search is priced natively, saved once and printed on the shop paper', async () => {
  await page.getByTestId('main-nav').getByRole('link', { name: 'POS' }).click();
  await counter.waitForItemBoxFocus();

  await counter.scan('8964000100011');
  await counter.scan('2*8964000100011');
  await counter.searchAndTake('basmati');
  await counter.waitForLines(2);
  await counter.waitForPriced();
  await page.waitForFunction(() => document.querySelector('[data-testid="pos-total"]')?.textContent?.includes('7,950'));
  const previews = await invokes.sent('preview_invoice');
  assert.deepEqual(
    previews.at(-1).args.draft.lines.map((l) => l.qtyMilli),
    [3000, 1000],
  );

  const shot = join(outputDir, 'counter-mid-sale-1366x768.png');
  await page.screenshot({ path: shot });
  const size = pngSize(shot);
  assert.deepEqual([size.width, size.height], [1366, 768]);
  assert.ok(size.length > 20_000, `the screenshot looks empty (${size.length} bytes)`);

  await invokes.clear();
  await page.keyboard.press('Control+Enter');
  await page.keyboard.press('Control+Enter');
  await page.keyboard.press('Control+Enter');
  await counter.savedBanner().waitFor();
  assert.match(await counter.savedBanner().textContent(), /Saved .+ · .*7,950/);
  assert.equal((await invokes.sent('save_invoice')).length, 1);

  const paper = (await must('invoice_settings')).pageSize;
  await page.waitForFunction(() => window.__printed.length === 1);
  assert.deepEqual(await page.evaluate(() => window.__printed), [paper]);

  await counter.waitForLines(0);
  await counter.waitForItemBoxFocus();
  const { today } = await must('pos_context');
  const filter = { dateFrom: today, dateTo: today, q: '', customerId: null, includeDeleted: false, limit: 10, offset: 0 };
  assert.equal((await must('list_invoices', { filter })).rows.length, 1);
});
