// The counter's other roads against the real program: a weighing-scale label, tax invoices, split
// payment with change, a sale on a customer's account, a bill held and taken back, reprints on
// every paper, the screen at the smallest and a large window, and a cashier's discount limit.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { clippedFocusRing, cutPlaceholders, cutSelects, pngSize } from './support/geometry.js';
import { SignIn } from './pages/signIn.js';
import { Shell } from './pages/shell.js';
import { Counter } from './pages/counter.js';
import { readPdf } from './support/pdf.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';

let app;
let browser;
let page;
let invokes;
let counter;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
const cashier = { name: 'Sara Bibi', username: 'sara', pin: '2468' };
/** The cashier may give at most Rs 50 of discount on a bill. */
const CASHIER_LIMIT_PAISA = 5_000;

const product = (name, code, barcode, pricePaisa, unitId = null) =>
  stockProduct({ name, code, barcode, retailPricePaisa: pricePaisa, unitId });

const noRights = {
  canAddInventory: false, canEditInvoice: false, canDeleteInvoice: false, canDeleteSupplier: false, canSeeAnalytics: false,
  canSeeExpenses: false, canSeeReports: false, canEditExpense: false, canDeleteExpense: false, canDownloadProducts: false,
  canDownloadSales: false, canDownloadPurchases: false, showDashboardGraphs: false, showDashboardStats: false,
};

const must = (name, args) => invokes.must(name, args);

/** The width and height a PNG file's header states. */
async function lastInvoice() {
  const { today } = await must('pos_context');
  const filter = { dateFrom: today, dateTo: today, q: '', customerId: null, includeDeleted: false, limit: 1, offset: 0 };
  const [row] = (await must('list_invoices', { filter })).rows;
  return must('get_invoice', { id: row.id });
}

/** Counts the prints and keeps what each printed: the paper, the document and the invoice number. */
async function watchPrints() {
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => {
      const root = document.querySelector('[data-testid="print-root"]');
      const doc = root?.querySelector('[data-testid$="-print"], [data-testid="service-sticker"]');
      window.__printed.push({ size: root?.getAttribute('data-size'), doc: doc?.getAttribute('data-testid'), no: doc?.getAttribute('data-invoice') });
    };
  });
}

const printed = () => page.evaluate(() => window.__printed);

/** Width and height in points, rounded, of the page the engine prints the current printout on. */
async function printedPage() {
  const pdf = (await page.pdf({ preferCSSPageSize: true })).toString('latin1');
  const box = pdf.match(/MediaBox\s*\[\s*0 0 ([\d.]+) ([\d.]+)\s*\]/);
  assert.ok(box, 'the printout has a page');
  return [Math.round(Number(box[1])), Math.round(Number(box[2]))];
}

async function openCounter() {
  await page.getByTestId('main-nav').getByRole('link', { name: 'POS' }).click();
  await counter.waitForItemBoxFocus();
}

async function clearBill() {
  await page.getByRole('button', { name: 'Clear (Esc)' }).click();
  await counter.waitForLines(0);
  await counter.itemBox().focus();
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Store', industry: 'general_store', owner }));
  counter = new Counter(page);

  for (const module of ['gst', 'credit']) await must('set_module', { module, enabled: true });
  const kg = (await must('list_units')).find((u) => u.code === 'kg');
  assert.ok(kg, 'the shop has a kilogram unit');
  await must('save_product', { id: null, input: { data: product('Cooking oil 5L', 'CO5', '8964000100011', 250_000), image: { kind: 'keep' } } });
  await must('save_product', { id: null, input: { data: product('Basmati rice 1kg', 'BR1', '8964000200022', 45_000), image: { kind: 'keep' } } });
  await must('save_product', { id: null, input: { data: product('Loose sugar', '00123', '', 20_000, kg.id), image: { kind: 'keep' } } });
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', {
    input: { ...settings, sellZeroStock: true, autoPrint: true, itemizedDiscounts: true, pageSize: 'a5', gstRateBp: 1800, gstMode: 'exclusive', roundToRupee: false },
  });
  const retail = await must('retail_settings');
  await must('save_retail_settings', { settings: { ...retail, scaleBarcodePrefix: '21', scaleItemDigits: 5, scaleValueKind: 'weight', scaleValueDigits: 5 } });
  const customer = {
    kind: 'individual', name: '', companyName: '', phone: '', phone2: '', email: '', address: '', area: '', city: '',
    cnic: '', ntn: '', gstNumber: '', salesPersonId: null, discountKind: 'none', maxDiscountValue: 0, creditLimitPaisa: null, notes: '', isActive: true,
  };
  await must('save_customer', { id: null, input: { ...customer, name: 'Sara Ahmed', phone: '03001234567' } });
  // A tax invoice is only for a registered buyer.
  await must('save_customer', { id: null, input: { ...customer, kind: 'company', name: 'Ali Traders', phone: '04235550000', gstNumber: '17-00-1234-567-89' } });
  await must('create_user', {
    input: {
      name: cashier.name, username: cashier.username, role: 'cashier', authKind: 'pin', secret: cashier.pin,
      permissions: { ...noRights, maxDiscountKind: 'amount', maxDiscountValue: CASHIER_LIMIT_PAISA },
    },
  });
  // The modules just switched on reach the page with a fresh status record.
  await page.reload();
  await invokes.watch();
  await new Shell(page).waitForHome(owner.name);
  await watchPrints();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('a scale label adds its weight of the item; cash received gives the change', async () => {
  await openCounter();
  // Prefix 21, item 00123, 01250 grams, check digit.
  await counter.scan('2100123012503');
  await counter.waitForLines(1);
  await counter.waitForSettled();
  const [sent] = (await invokes.sent('preview_invoice')).slice(-1);
  assert.deepEqual(sent.args.draft.lines.map((l) => [l.qtyMilli, l.unitPricePaisa]), [[1250, 20_000]]);
  assert.equal(await counter.lineRows().first().getByLabel('Qty').inputValue(), '1.25');
  assert.equal(await counter.total(), 'Rs. 250');

  await page.keyboard.press('F4');
  await page.keyboard.type('300');
  await page.getByTestId('change').filter({ hasText: /^Rs\. 50$/ }).waitFor();
  await page.screenshot({ path: join(outputDir, 'counter-scale-and-change.png') });
  const banner = await counter.save();
  assert.match(banner, /Saved .+ · Rs\. 250Give change Rs\. 50/);
  const stored = await lastInvoice();
  assert.equal(stored.items[0].qtyMilli, 1250);
  assert.equal(stored.invoice.changePaisa, 5_000);
});

test('reprints go out on each paper the banner offers, each in its own layout', async () => {
  const before = (await printed()).length;
  const banner = counter.savedBanner();
  const number = (await banner.textContent()).match(/Saved (\S+)/)[1];
  const papers = [
    // Button, paper, page in points (the roll's is checked below), printable width in mm.
    ['Print', 'a5', [420, 595], 148 - 16],
    ['A4', 'a4', [595, 842], 210 - 20],
    ['Receipt (80 mm)', 'thermal80', null, 80 - 6],
  ];
  for (const [button, size, paper, printableMm] of papers) {
    await banner.getByRole('button', { name: button, exact: true }).click();
    await page.waitForFunction((n) => window.__printed.length === n, before + papers.findIndex((p) => p[1] === size) + 1);
    const job = (await printed()).at(-1);
    assert.deepEqual(job, { size, doc: 'invoice-print', no: number });

    if (paper) assert.deepEqual(await printedPage(), paper, `${size}: the page in points`);

    // The printout as it lies on the paper's printable width: nothing may stick out of it.
    await page.setViewportSize({ width: Math.round((printableMm * 96) / 25.4), height: 900 });
    await page.emulateMedia({ media: 'print' });
    const shot = join(outputDir, `counter-print-${size}.png`);
    await page.getByTestId('print-root').screenshot({ path: shot });
    const fit = await page.getByTestId('print-root').evaluate((root) => ({
      overflow: Math.max(0, ...[...root.querySelectorAll('*')].map((el) => Math.round(el.getBoundingClientRect().right - window.innerWidth))),
      text: root.textContent,
    }));
    await page.emulateMedia({ media: 'screen' });
    await page.setViewportSize({ width: 1366, height: 768 });
    assert.equal(fit.overflow, 0, `${size}: the printout sticks out of the paper`);
    assert.match(fit.text, /Loose sugar.*1\.25 kg.*Rs\. 250.*Cash received.*Rs\. 300.*Change.*Rs\. 50/);
    assert.ok(pngSize(shot).length > 5_000, `${size}: the printout looks empty`);
  }
});

test('the roll receipt prints on one page 80 mm wide and as long as the receipt, nothing cut off', async () => {
  const before = (await printed()).length;
  await counter.savedBanner().getByRole('button', { name: 'Receipt (80 mm)', exact: true }).click();
  await page.waitForFunction((n) => window.__printed.length === n, before + 1);
  assert.equal((await printed()).at(-1).size, 'thermal80');
  // The earlier checks leave the page emulating the screen; the printer sees print media.
  await page.emulateMedia({ media: 'print' });
  const pdf = join(outputDir, 'counter-print-roll.pdf');
  writeFileSync(pdf, await page.pdf({ preferCSSPageSize: true }));
  const receiptPt = await page.getByTestId('print-root').evaluate((root) => root.getBoundingClientRect().height * 0.75);
  await page.emulateMedia({ media: 'screen' });
  const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
  assert.match(info, /^Pages:\s+1$/m, 'the receipt runs onto a second page');
  const [width, height] = info.match(/Page size:\s+([\d.]+) x ([\d.]+) pts/).slice(1).map(Number);
  assert.equal(Math.round(width), 227);

  // The page holds the receipt as the engine lays it out for print, its 2 mm margins above and
  // below, and less than a millimetre of blank roll besides.
  const marginsPt = (4 * 72) / 25.4;
  assert.ok(height >= receiptPt + marginsPt, `page ${height} pt is shorter than the receipt ${receiptPt} pt and its margins`);
  assert.ok(height < receiptPt + marginsPt + 72 / 25.4 + 1, `page ${height} pt wastes roll below the receipt ${receiptPt} pt`);

  // The printed page itself: the shop's name at the top, the verify line at the very end, and
  // blank paper all round the ink.
  const shot = join(outputDir, 'counter-print-roll.png');
  execFileSync('pdftoppm', ['-png', '-r', '200', '-singlefile', pdf, shot.replace(/\.png$/, '')]);
  // The words as the printer gets them, in their laid-out lines: each label with its amount on its
  // line. (A reading of the picture took the small verify words beside the code for others.)
  const lines = readPdf(pdf).text.split('\n').map((line) => line.replace(/\s+/g, ' ').trim()).filter(Boolean);
  assert.equal(lines[0], 'Ali Store');
  assert.ok(lines.includes('Change Rs. 50'), lines.join('\n'));
  assert.equal(lines.at(-1), 'Thank you for your visit! Scan to verify');
  const [inkW, inkH, inkX, inkY] = execFileSync('convert', [shot, '-trim', '-format', '%w %h %X %Y', 'info:'], { encoding: 'utf8' })
    .replace(/\+/g, '').split(' ').map(Number);
  const { width: pageW, height: pageH } = pngSize(shot);
  const mmPx = 200 / 25.4;
  assert.ok(inkY >= mmPx && pageH - (inkY + inkH) >= mmPx, `ink ${inkY}..${inkY + inkH} of ${pageH} px runs into the top or bottom edge`);
  assert.ok(inkX >= 2 * mmPx && pageW - (inkX + inkW) >= 2 * mmPx, `ink ${inkX}..${inkX + inkW} of ${pageW} px runs into a side`);
});

test('a tax invoice adds the tax; a split payment in cash and card is stored as two payments', async () => {
  await clearBill();
  await counter.pickCustomer('Ali Traders');
  await counter.itemBox().focus();
  await counter.scan('8964000100011');
  await counter.waitForLines(1);
  await counter.waitForSettled();
  assert.equal(await counter.total(), 'Rs. 2,500');

  await page.getByLabel(/invoice \(18%\)/).check();
  await page.waitForFunction(() => document.querySelector('[data-testid="pos-total"]')?.textContent === 'Rs. 2,950');
  await page.screenshot({ path: join(outputDir, 'counter-gst-split.png') });
  await page.getByText(/ 18%$/).waitFor();

  await page.getByRole('button', { name: 'Split / card' }).click();
  const firstAmount = page.locator('#pay-0');
  assert.equal(await firstAmount.inputValue(), '2950');
  await firstAmount.fill('1000');
  await page.getByRole('button', { name: 'Add payment' }).click();
  assert.equal(await page.locator('#pay-1').inputValue(), '1950');
  const types = await must('list_payment_types');
  const card = types.find((t) => t.isActive && t.code !== 'cash' && !t.isSystem) ?? types.find((t) => t.isActive && t.code !== 'cash');
  await page.getByLabel('Payment type').nth(1).selectOption(String(card.id));
  await page.getByText('Fully paid').waitFor();
  await counter.waitForSettled();
  await page.screenshot({ path: join(outputDir, 'counter-gst-split.png') });
  // The payment rows stand in the side column: their boxes show what they ask for whole.
  assert.deepEqual(await cutPlaceholders(page.locator('aside')), []);

  await counter.save();
  const stored = await lastInvoice();
  assert.equal(stored.invoice.totalPaisa, 295_000);
  assert.equal(stored.invoice.taxPaisa, 45_000);
  assert.deepEqual(
    stored.payments.map((p) => [p.paymentTypeId === card.id ? 'card' : 'cash', p.amountPaisa]).sort(),
    [['card', 195_000], ['cash', 100_000]],
  );
});

test('a sale on account goes onto the customer\'s balance', async () => {
  await clearBill();
  await counter.pickCustomer('Sara');
  await page.getByTestId('pick-customer').filter({ hasText: 'Sara Ahmed' }).waitFor();
  await counter.itemBox().focus();
  await counter.scan('2*8964000200022');
  await counter.waitForLines(1);
  // The first figures add the balance rows above the payment buttons; click once they stand still.
  await counter.waitForSettled();
  await page.getByRole('button', { name: 'On account' }).click();
  await counter.waitForSettled();
  await page.getByText('Balance after this bill').locator('..').filter({ hasText: /Rs\. 900$/ }).waitFor();

  await counter.save();
  const stored = await lastInvoice();
  assert.equal(stored.invoice.creditPaisa, 90_000);
  assert.equal(stored.customer.name, 'Sara Ahmed');
  const [found] = (await must('search_customers', {
    filter: { q: 'Sara Ahmed', kind: null, salesPersonId: null, outstanding: false, dormantDays: null, today: null, includeInactive: false, limit: 1, offset: 0 },
  })).rows;
  assert.equal(found.balancePaisa, 90_000);
});

test('a held bill comes back as it was, payment state included', async () => {
  await clearBill();
  await counter.scan('3*8964000200022');
  await counter.scan('8964000100011');
  await counter.waitForLines(2);
  await page.keyboard.press('F4');
  await page.keyboard.type('5000');
  await counter.waitForSettled();
  const total = await counter.total();

  await page.keyboard.press('F8');
  await counter.message('is on hold').waitFor();
  await counter.waitForLines(0);

  await page.getByRole('button', { name: 'Held bills' }).click();
  const held = page.getByRole('dialog').getByRole('button', { name: /Bill with 2 items/ });
  // The focused bill's ring shows whole inside the scrolling list.
  await held.focus();
  await page.keyboard.press('Shift+Tab');
  await page.keyboard.press('Tab');
  assert.deepEqual(await clippedFocusRing(page), { ring: 4, left: 0, right: 0, top: 0, bottom: 0 });
  await page.screenshot({ path: join(outputDir, 'counter-held-bills-focus.png') });
  await held.click();
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  await counter.waitForLines(2);
  await counter.waitForSettled();
  assert.equal(await counter.total(), total);
  assert.equal(await page.locator('#tendered').inputValue(), '5000');
  const [sent] = (await invokes.sent('preview_invoice')).slice(-1);
  assert.deepEqual(sent.args.draft.lines.map((l) => l.qtyMilli), [3000, 1000]);
  assert.equal((await must('list_held')).length, 0);
  await clearBill();
});

for (const [width, height] of [[1280, 720], [1920, 1080]]) {
  test(`the counter mid-sale fits a ${width} x ${height} window`, async () => {
    await page.setViewportSize({ width, height });
    await clearBill();
    await counter.pickCustomer('Sara');
    await counter.itemBox().focus();
    await counter.scan('8964000100011');
    await counter.scan('2*8964000200022');
    await counter.waitForLines(2);
    await counter.waitForSettled();
    const shot = join(outputDir, `counter-mid-sale-${width}x${height}.png`);
    await page.screenshot({ path: shot });
    const size = pngSize(shot);
    assert.deepEqual([size.width, size.height], [width, height]);
    assert.ok(size.length > 20_000, `the screenshot looks empty (${size.length} bytes)`);

    const fit = await page.evaluate(() => {
      const box = (sel) => document.querySelector(sel).getBoundingClientRect();
      const main = document.querySelector('main');
      const work = document.querySelector('[data-testid="pos-lines"]').closest('div.grid').getBoundingClientRect();
      const totals = box('[data-testid="pos-total"]');
      return {
        overflowX: Math.max(document.documentElement.scrollWidth - window.innerWidth, main.scrollWidth - main.clientWidth),
        sideBySide: totals.left >= work.right - 1,
        totalInView: totals.top >= 0 && totals.bottom <= window.innerHeight,
        itemBoxInView: box('[data-testid="item-search"]').bottom <= window.innerHeight,
        linesInView: box('[data-testid="pos-lines"]').bottom <= window.innerHeight,
        saveRight: box('[data-testid="save-invoice"]').right <= window.innerWidth,
      };
    });
    assert.deepEqual(fit, { overflowX: 0, sideBySide: true, totalInView: true, itemBoxInView: true, linesInView: true, saveRight: true });
    assert.deepEqual(await cutSelects(page.locator('main')), []);
    // Typed amounts stand under their column's heading, flush with its end like the figures.
    const offsets = await page.evaluate(() => {
      const table = document.querySelector('[data-testid="pos-lines"]');
      const heads = [...table.querySelectorAll('thead th')];
      const end = (cell) => cell.getBoundingClientRect().right - parseFloat(getComputedStyle(cell).paddingRight);
      const column = heads.findIndex((th) => th.textContent === 'Discount');
      return [...table.querySelectorAll('tbody tr')].map((row) =>
        Math.round(row.children[column].querySelector('input').getBoundingClientRect().right - end(heads[column])),
      );
    });
    assert.deepEqual(offsets, [0, 0]);
    await clearBill();
  });
}

test('a cashier\'s discount within the limit is priced; beyond it the bill is refused', async () => {
  await page.setViewportSize({ width: 1366, height: 768 });
  const shell = new Shell(page);
  const signIn = new SignIn(page);
  await shell.lockWithKeys();
  await signIn.waitForPinFor(owner.name);
  await signIn.switchUser();
  await signIn.chooseUser(cashier.name);
  await signIn.waitForPinFor(cashier.name);
  await signIn.typePin(cashier.pin);
  await page.getByTestId('user-name').filter({ hasText: cashier.name }).waitFor();
  await page.getByTestId('main-nav').getByRole('link', { name: 'POS' }).click();
  await counter.itemBox().click();

  await counter.scan('8964000100011');
  await counter.waitForLines(1);
  await counter.waitForSettled();
  const discount = page.locator('#disc-0');
  await discount.fill('50');
  await page.waitForFunction(() => document.querySelector('[data-testid="pos-total"]')?.textContent === 'Rs. 2,450');
  assert.equal(await page.getByText('This discount is more than you are allowed to give. Ask the owner.').count(), 0);

  await discount.fill('50.01');
  await page.getByText('This discount is more than you are allowed to give. Ask the owner.').waitFor();
  // The refusal stands beside the last figures priced, not a blanked bill.
  assert.equal(await counter.total(), 'Rs. 2,450');
  assert.equal(await counter.lineRows().first().getByText('Cooking oil 5L').count(), 1);
  await page.screenshot({ path: join(outputDir, 'counter-discount-over-limit.png') });
  await invokes.clear();
  await page.keyboard.press('Control+Enter');
  await page.waitForFunction(() => window.__sent.some((c) => c.name === 'save_invoice'));
  await page.getByText('This discount is more than you are allowed to give. Ask the owner.').waitFor();
  await counter.waitForLines(1);
  assert.equal((await must('list_invoices', {
    filter: { dateFrom: (await must('pos_context')).today, dateTo: (await must('pos_context')).today, q: '', customerId: null, includeDeleted: false, limit: 50, offset: 0 },
  })).rows.length, 3);

  await discount.fill('20');
  const banner = await counter.save();
  assert.match(banner, /· Rs\. 2,480/);
});
