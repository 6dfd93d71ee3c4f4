// The inventory frame against the real program: its eight tabs chosen in place, the old purchases
// address leading into it, an order's batch and expiry arriving with the goods, a cashier's
// suppliers inside it, and the frame and the reports list photographed at two window sizes.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { pngSize } from './support/geometry.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';
import { Inventory } from './pages/inventory.js';
import { Purchases } from './pages/purchases.js';
import { Reports } from './pages/reports.js';
import { Shell } from './pages/shell.js';
import { SignIn } from './pages/signIn.js';

let app;
let browser;
let page;
let invokes;
let inventory;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
const cashier = { name: 'Sana Riaz', username: 'sana', pin: '2468' };

const noRights = {
  canAddInventory: false, canEditInvoice: false, canDeleteInvoice: false, canDeleteSupplier: false, canSeeAnalytics: false,
  canSeeExpenses: false, canSeeReports: false, canEditExpense: false, canDeleteExpense: false, canDownloadProducts: false,
  canDownloadSales: false, canDownloadPurchases: false, showDashboardGraphs: false, showDashboardStats: false,
  maxDiscountKind: 'none', maxDiscountValue: 0,
};

const allTabs = ['Stock', 'Purchases', 'Reorder', 'Expiry', 'Serials', 'Transfers', 'Suppliers', 'Warehouses'];

const must = (name, args) => invokes.must(name, args);

function supplier(companyName, contactPerson, phone, city) {
  return { companyName, contactPerson, phone, phone2: '', email: '', address: '', city, ntn: '', notes: '', isActive: true };
}

/** The whole window at a size of its own, checked to be that size and not a blank page. */
async function shootAt(name, width, height) {
  await page.setViewportSize({ width, height });
  const file = join(outputDir, name);
  await page.screenshot({ path: file });
  const size = pngSize(file);
  assert.deepEqual([size.width, size.height], [width, height]);
  assert.ok(size.length > 20_000, `${name} looks empty (${size.length} bytes)`);
}

async function signInAs(person) {
  const shell = new Shell(page);
  const signIn = new SignIn(page);
  await shell.lockWithKeys();
  await signIn.switchUser();
  await signIn.chooseUser(person.name);
  await signIn.waitForPinFor(person.name);
  await signIn.typePin(person.pin);
  await page.getByTestId('user-name').filter({ hasText: person.name }).waitFor();
  await page.getByTestId('main-nav').getByRole('link', { name: 'Home' }).click();
  await shell.waitForHome(person.name);
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Medical Store', industry: 'general_store', owner }));
  // Every module with a report of its own, so that the reports list is at its longest.
  const reportModules = ['vehicles', 'services', 'job_cards', 'tyre_specs', 'part_numbers', 'wash_packages', 'variants', 'loyalty', 'exchanges', 'coupons', 'commission', 'targets'];
  for (const module of ['purchase_orders', 'batches_expiry', 'serials', 'warehouses', ...reportModules]) {
    await must('set_module', { module, enabled: true });
  }
  const karachi = await must('save_supplier', { id: null, input: supplier('Karachi Pharma Traders', 'Naveed Akhtar', '0300-1234567', 'Karachi') });
  await must('save_supplier', { id: null, input: supplier('Lahore Medicine House', 'Asif Butt', '0321-7654321', 'Lahore') });
  await must('save_supplier', { id: null, input: supplier('Multan Surgical Supplies', 'Bilal Qureshi', '0333-1112223', 'Multan') });
  const syrup = await must('save_product', {
    id: null,
    input: { data: stockProduct({ name: 'Cough syrup 120ml', code: 'CS120', costPaisa: 18_000, retailPricePaisa: 25_000, hasBatches: true }), image: { kind: 'keep' } },
  });
  await must('save_purchase_order', {
    id: null,
    ordered: true,
    input: {
      supplierId: karachi.id, warehouseId: null, supplierInvoiceNo: '', discountPaisa: 0, otherChargesPaisa: 0, notes: '', billImage: { kind: 'keep' },
      lines: [{
        variantId: syrup.variantId, unitId: null, qtyMilli: 24_000, pricePaisa: 18_000, retailPricePaisa: null, discountedPricePaisa: null,
        updatePrices: false, batchNo: 'B-2611', mfgDate: null, expiryDate: '2027-06-30', serials: [],
      }],
    },
  });
  await must('create_user', {
    input: { name: cashier.name, username: cashier.username, role: 'cashier', authKind: 'pin', secret: cashier.pin, permissions: noRights },
  });
  // The modules just switched on reach the page with a fresh status record.
  await page.reload();
  await invokes.watch();
  await new Shell(page).waitForHome(owner.name);
  inventory = new Inventory(page);
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('the inventory frame holds its eight tabs, chosen in place, and the purchases address leads into it', async () => {
  await inventory.open();
  assert.deepEqual(await inventory.tabNames(), allTabs);
  const entries = await page.evaluate(() => window.history.length);
  for (const [tab, address] of [['Purchases', 'purchases'], ['Suppliers', 'suppliers'], ['Expiry', 'expiry']]) {
    await inventory.tab(tab);
    assert.equal(await page.evaluate(() => window.location.hash), `#/inventory?tab=${address}`);
    assert.equal(await page.getByRole('heading', { level: 1 }).innerText(), 'Inventory');
  }
  assert.equal(await page.evaluate(() => window.history.length), entries, 'choosing a tab adds no history entry');

  await new Purchases(page).open(app.origin, 'Suppliers');
  assert.equal(await page.evaluate(() => window.location.hash), '#/inventory?tab=suppliers');
  await page.getByTestId('supplier-list').getByText('Multan Surgical Supplies').waitFor();
  // What the photographs show: the frame's heading and eight tabs over the supplier list, each supplier with what is owed.
  await shootAt('inventory-suppliers-1280x720.png', 1280, 720);
  await shootAt('inventory-suppliers-1920x1080.png', 1920, 1080);
  await page.setViewportSize({ width: 1366, height: 768 });
});

test('an order’s batch and expiry arrive with the goods, the order opened by Enter on its row', async () => {
  await inventory.open('Purchases');
  const row = page.getByTestId('purchase-list').locator('tbody tr').filter({ hasText: 'Karachi Pharma Traders' });
  await row.focus();
  await page.keyboard.press('Enter');
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: /· Ordered$/ }).waitFor();
  // The keystroke that opened it pressed nothing inside it: it stays open on its first action.
  await page.waitForFunction(() => document.activeElement?.textContent === 'Edit');
  assert.equal(await dialog.count(), 1);

  assert.equal(await dialog.getByRole('textbox', { name: 'Batch no.' }).inputValue(), 'B-2611');
  await dialog.getByTestId('receive').click();
  await dialog.getByRole('heading', { name: /· Received$/ }).waitFor();
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });

  await inventory.tab('Stock');
  await page.getByTestId('stock-list').getByRole('row').filter({ hasText: 'Cough syrup 120ml' }).getByRole('button', { name: 'Adjust' }).click();
  const adjust = page.getByRole('dialog');
  await adjust.getByLabel('Batch').locator('option', { hasText: 'B-2611' }).waitFor({ state: 'attached' });
  const batches = await adjust.getByLabel('Batch').locator('option').allInnerTexts();
  assert.ok(batches.includes('B-2611 · 30-06-2027 · 24'), `the batches booked: ${JSON.stringify(batches)}`);
  await page.keyboard.press('Escape');
  await adjust.waitFor({ state: 'detached' });
});

test('the reports list shows every report of a wide window without scrolling', async () => {
  const reports = new Reports(page);
  await reports.open();
  const names = await reports.reportNames();
  assert.equal(names.length, 32, 'every report is listed');
  // What the photographs show: the list beside the open report, scrolling in the small window, whole in the large one.
  await shootAt('reports-list-1280x720.png', 1280, 720);
  await shootAt('reports-list-1920x1080.png', 1920, 1080);
  const below = [];
  for (const name of names) {
    const box = await reports.list().getByRole('button', { name, exact: true }).boundingBox();
    if (!box || box.y + box.height > 1080) below.push(name);
  }
  assert.deepEqual(below, [], 'below the fold at 1920 x 1080');
  await page.setViewportSize({ width: 1366, height: 768 });
});

test('a cashier finds the suppliers inside Inventory', async () => {
  await signInAs(cashier);
  await inventory.open();
  assert.deepEqual(await inventory.tabNames(), ['Stock', 'Expiry', 'Serials', 'Suppliers', 'Warehouses']);
  await inventory.tab('Suppliers');
  await page.getByTestId('supplier-list').getByText('Lahore Medicine House').waitFor();
  assert.equal(await page.evaluate(() => window.location.hash), '#/inventory?tab=suppliers');
  assert.equal(await page.getByRole('button', { name: 'Add supplier' }).count(), 0);
});
