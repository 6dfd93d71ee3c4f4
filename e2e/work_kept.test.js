// A user's work and way are kept, by keyboard and on a small screen: Tab goes on from the PIN
// boxes, the counter's bill outlasts a visit to another screen and a reload until the lock, Ctrl+P
// with nothing saved says so, every screen opens with a link to its content, and at 1024 x 768 the
// whole menu row is on the screen and no amount breaks after "Rs.". One shop for the whole file, so
// the tests run in order.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { insideBox } from './support/geometry.js';
import { Counter } from './pages/counter.js';
import { Products } from './pages/products.js';
import { Shell } from './pages/shell.js';
import { SignIn } from './pages/signIn.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';
import { cashSale } from './support/sales.js';

let app;
let browser;
let page;
let invokes;
let counter;
let shell;
let signIn;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
const must = (name, args) => invokes.must(name, args);
const focused = () => page.evaluate(() => document.activeElement?.getAttribute('data-testid') ?? document.activeElement?.textContent);

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Store', industry: 'general_store', owner }));
  counter = new Counter(page);
  shell = new Shell(page);
  signIn = new SignIn(page);
  const oil = await must('save_product', {
    id: null,
    input: { data: stockProduct({ name: 'Cooking oil 5L', code: 'CO5', barcode: '8964000100011', retailPricePaisa: 2_350_000 }), image: { kind: 'keep' } },
  });
  await must('save_product', {
    id: null,
    input: { data: stockProduct({ name: 'Basmati rice 1kg', code: 'BR1', barcode: '8964000200022', retailPricePaisa: 45_000 }), image: { kind: 'keep' } },
  });
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
  // Sales of some size, so that the home boxes and the cash book show long amounts.
  for (let i = 0; i < 3; i += 1) await must('save_invoice', { draft: cashSale(oil.variantId, 2_350_000) });
  await must('create_user', {
    input: { name: 'Sara Bibi', username: 'sara', role: 'cashier', authKind: 'pin', secret: '4321', permissions: null },
  });
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('Tab from the empty PIN boxes goes on to the links under them, and Shift+Tab comes back', async () => {
  await shell.lockWithButton();
  await signIn.waitForPinFor(owner.name);
  await page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') === 'pin-box-1');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'Change user');
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'Forgot PIN or password?');
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'pin-box-1');
  // With two digits typed, the stop is the box the next digit goes into.
  await signIn.typePin('12');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Shift+Tab');
  assert.equal(await focused(), 'pin-box-3');
  await signIn.typePin('34');
  await shell.waitForHome(owner.name);
});

test("the counter's bill outlasts a visit to another screen and a reload of the page, and the lock ends it", async () => {
  const nav = page.getByTestId('main-nav');
  await nav.getByRole('link', { name: 'POS' }).click();
  await counter.waitForItemBoxFocus();
  await counter.scan('8964000100011');
  await counter.scan('3*8964000200022');
  await counter.waitForLines(2);
  await page.getByLabel('Discount type').selectOption('amount');
  await page.locator('#inv-disc').fill('500');
  await page.locator('#tendered').fill('30000');
  await counter.waitForSettled();
  const total = await counter.total();
  const draftNow = async () => (await invokes.sent('preview_invoice')).at(-1).args.draft;
  const typed = await draftNow();
  assert.deepEqual([typed.invoiceDiscountKind, typed.invoiceDiscountValue, typed.cashTenderedPaisa], ['amount', 50_000, 3_000_000]);

  await nav.getByRole('link', { name: 'Customers' }).click();
  await page.waitForFunction(() => window.location.hash === '#/customers');
  await page.getByRole('main').getByRole('heading').first().waitFor();
  await invokes.clear();
  await nav.getByRole('link', { name: 'POS' }).click();
  await counter.waitForLines(2);
  await invokes.answered('preview_invoice');
  await counter.waitForSettled();
  assert.deepEqual(await draftNow(), typed);
  assert.equal(await counter.total(), total);

  // The page's first previews go before the commands can be watched again: the screen tells.
  await page.reload();
  await invokes.watch();
  await counter.waitForLines(2);
  await counter.waitForSettled();
  assert.equal(await counter.total(), total);
  assert.equal(await page.locator('#inv-disc').inputValue(), '500');
  assert.equal(await page.locator('#tendered').inputValue(), '30000');

  // Signed in again, the page opens on the counter it was locked on.
  await shell.lockWithButton();
  await signIn.waitForPinFor(owner.name);
  await signIn.typePin(owner.pin);
  await counter.waitForItemBoxFocus();
  await counter.waitForLines(0);
});

test('Ctrl+P on a counter with no bill saved yet says that there is nothing to reprint', async () => {
  await shell.goTo('/pos');
  await counter.waitForItemBoxFocus();
  await page.keyboard.press('Control+p');
  await counter.message('No bill has been saved here yet').waitFor();
});

test('the first Tab on a screen is a link to its content, past the header and the menu row', async () => {
  await shell.goTo('/');
  await shell.waitForHome(owner.name);
  // The screen as it opens, with nothing focused.
  await page.reload();
  await invokes.watch();
  await shell.waitForHome(owner.name);
  await page.keyboard.press('Tab');
  assert.equal(await focused(), 'Skip to content');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  const inMain = await page.evaluate(() => document.querySelector('main')?.contains(document.activeElement));
  assert.equal(inMain, true, `the Tab after the link lands on ${await focused()}`);
});

/** The amounts in the screen area that stand on more than one line. */
function brokenAmounts() {
  return page.evaluate(() => {
    const broken = [];
    const walker = document.createTreeWalker(document.querySelector('main'), NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (const match of node.data.matchAll(/Rs\. -?[\d,.]+/g)) {
        const range = document.createRange();
        range.setStart(node, match.index);
        range.setEnd(node, match.index + match[0].length);
        const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
        if (tops.size > 1) broken.push(match[0]);
      }
    }
    return broken;
  });
}

test('at 1024 x 768 the whole menu row is on the screen and no amount breaks after "Rs."', async () => {
  await page.setViewportSize({ width: 1024, height: 768 });
  const nav = page.getByTestId('main-nav');
  await shell.goTo('/');
  // Read afresh: the home figures were read before the sales.
  await page.reload();
  await invokes.watch();
  await shell.waitForHome(owner.name);
  await page.getByText('Rs. 70,500').first().waitFor();
  await page.screenshot({ path: join(outputDir, 'small-1024-home.png') });
  const offScreen = [];
  for (const name of ['Reports', 'Settings']) {
    const box = await nav.getByRole('link', { name }).boundingBox();
    if (!(box && box.x >= 0 && box.x + box.width <= 1024 && box.y + box.height <= 768)) offScreen.push(name);
  }
  const home = await brokenAmounts();

  await shell.goTo('/accounts');
  await page.getByRole('main').getByText('Rs. 23,500').first().waitFor();
  await page.screenshot({ path: join(outputDir, 'small-1024-accounts.png') });
  assert.deepEqual({ offScreen, home, accounts: await brokenAmounts() }, { offScreen: [], home: [], accounts: [] });
});

test('at 1024 x 768 a save refused for a taken code marks the code and keeps the pressed Save in sight', async () => {
  const products = new Products(page);
  await products.open();
  await products.addProduct();
  await products.field('Name').fill('Cooking oil 1L');
  await products.field('Item code').fill('CO5');
  const save = products.form().getByRole('button', { name: 'Save' });
  await save.click();
  await products.form().getByText('Another product already has this code.').waitFor();
  assert.equal(await products.field('Item code').getAttribute('aria-invalid'), 'true');
  assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Save');
  // The dialog's box is its visible part: it scrolls inside.
  await page.waitForFunction(() => {
    const button = document.activeElement.getBoundingClientRect();
    const dialog = document.querySelector('[data-testid="product-form"]').getBoundingClientRect();
    return button.bottom <= dialog.bottom && button.top >= dialog.top;
  }, null, { timeout: 5000 }).catch(() => {});
  assert.ok(await insideBox(save, products.form()), 'the focused Save is below the edge of the dialog');
  await page.screenshot({ path: join(outputDir, 'small-1024-product-refused.png') });
  await page.keyboard.press('Escape');
  await page.setViewportSize({ width: 1366, height: 768 });
});
