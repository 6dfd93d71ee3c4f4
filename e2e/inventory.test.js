// The inventory screen against the real program: a second warehouse added and stock moved into
// it; stock sent to a branch as a transfer file and that file received, once only, by the branch
// in its own data folder; and the reorder list exported and turned into a purchase order.
// Photographed at the restored window size and checked against what the pictures show.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startBrowser } from './support/app.js';
import { Shell } from './pages/shell.js';
import { Inventory } from './pages/inventory.js';
import { stockProduct } from './support/products.js';
import { setUpShop } from './support/shop.js';
import { boxOf, inWindow } from './support/geometry.js';
import { shootWindow } from './support/screenshots.js';

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
const files = mkdtempSync(join(tmpdir(), 'tdm-inv-files-'));
let browser;
let gulberg;
let modelTown;

const product = (name, code, reorderPointMilli, preferredSupplierId) =>
  stockProduct({ name, code, retailPricePaisa: 150_000, costPaisa: 100_000, reorderPointMilli, preferredSupplierId });

function supplier(companyName) {
  return { companyName, contactPerson: '', phone: '', phone2: '', email: '', address: '', city: '', ntn: '', notes: '', isActive: true };
}

/** A shop set up on its own data folder, signed in, with the page, its command log and the inventory screen. */
async function openShop(shopName) {
  const { app, page, invokes } = await setUpShop(browser, { shopName, industry: 'oil_change', owner });
  const must = (name, args) => invokes.must(name, args);
  const shoot = (name) => shootWindow(page, name);
  const addProduct = async (name, code, stockMilli, reorderPointMilli = 0, supplierId = null) => {
    const saved = await must('save_product', { id: null, input: { data: product(name, code, reorderPointMilli, supplierId), image: { kind: 'keep' } } });
    if (stockMilli > 0) {
      await must('adjust_stock', {
        input: { variantId: saved.variantId, warehouseId: null, batchId: null, mode: 'add', qtyMilli: stockMilli, reason: 'opening count', serials: [] },
      });
    }
    return saved;
  };
  return { app, page, invokes, must, shoot, addProduct, inventory: new Inventory(page) };
}

/**
 * The "in stock" text of an item in the stock list, all warehouses or one; waits for the list to
 * show `expected`, since the previous rows stay on screen while a new filter loads.
 */
async function stockOf(shop, name, expected, warehouse = 'All warehouses') {
  const select = shop.page.getByLabel('Warehouse', { exact: true });
  if (await select.count()) await select.selectOption({ label: warehouse });
  const cell = shop.page.getByTestId('stock-list').getByRole('row').filter({ hasText: name }).getByRole('cell').nth(2);
  await cell.filter({ hasText: new RegExp(`^${expected}$`) }).waitFor({ timeout: 5000 }).catch(() => undefined);
  assert.equal((await cell.innerText()).trim(), expected, `${name} in ${warehouse}`);
}

before(async () => {
  browser = await startBrowser();
  gulberg = await openShop('Ali Lube Gulberg');
  await gulberg.must('set_module', { module: 'warehouses', enabled: true });
  const karachi = await gulberg.must('save_supplier', { id: null, input: supplier('Karachi Oil Traders') });
  const lahore = await gulberg.must('save_supplier', { id: null, input: supplier('Lahore Lubes') });
  await gulberg.addProduct('Engine oil 4L', 'EO4', 20_000, 30_000, karachi.id);
  await gulberg.addProduct('Gear oil 1L', 'GO1', 4_000, 10_000, lahore.id);
  await gulberg.addProduct('Oil filter', 'OF1', 2_000, 6_000, karachi.id);
  await gulberg.addProduct('Air filter', 'AF1', 9_000);
  await gulberg.page.reload();
  await gulberg.invokes.watch();
  await new Shell(gulberg.page).waitForHome(owner.name);

  modelTown = await openShop('Ali Lube Model Town');
  await modelTown.addProduct('Engine oil 4L', 'EO4', 0);
});

after(async () => {
  await browser?.close();
  await gulberg?.app.stop();
  await modelTown?.app.stop();
  rmSync(files, { recursive: true, force: true });
});

test('a second warehouse is added and stock is moved into it', async () => {
  const { page, inventory, shoot } = gulberg;
  await inventory.open('Warehouses');
  assert.deepEqual(await inventory.tabNames(), ['Stock', 'Purchases', 'Reorder', 'Transfers', 'Suppliers', 'Warehouses']);
  await page.getByRole('textbox', { name: 'Name' }).fill('Godown');
  await page.getByRole('button', { name: 'Add warehouse' }).click();
  const list = page.getByTestId('warehouse-list');
  await list.getByText('Godown').waitFor();
  assert.deepEqual(await list.getByRole('listitem').allInnerTexts(), ['Main\nMain', 'Godown\nInactive']);

  await inventory.tab('Transfers');
  await page.getByText('No transfers yet.').waitFor();
  await page.getByRole('button', { name: 'Move between warehouses' }).click();
  const dialog = inventory.dialog();
  assert.equal(await dialog.getByLabel('From').inputValue(), String((await gulberg.must('list_warehouses')).find((w) => w.isDefault).id));
  assert.deepEqual(await dialog.getByLabel('To').locator('option').allInnerTexts(), ['—', 'Godown']);
  await dialog.getByLabel('To').selectOption({ label: 'Godown' });
  await inventory.addTransferLine('EO4', '3');
  await dialog.locator('#tr-notes').fill('For the weekend rush');
  await shoot('inventory-move.png');
  assert.ok(inWindow(await boxOf(dialog.getByRole('button', { name: 'Move', exact: true }))), 'the move button is cut off');
  await dialog.getByRole('button', { name: 'Move', exact: true }).click();
  await dialog.waitFor({ state: 'detached' });

  await newestTransfer(page, 'Between warehouses');
  const rows = await inventory.tableTexts('transfer-list');
  assert.deepEqual(rows[0], ['Number', 'Date', 'Kind', 'From → to', 'Lines']);
  assert.deepEqual(rows.slice(1).map((r) => r.slice(2)), [['Between warehouses', 'Main → Godown', '1']]);

  await inventory.tab('Stock');
  await stockOf(gulberg, 'Engine oil 4L', '3', 'Godown');
  await stockOf(gulberg, 'Gear oil 1L', '0', 'Godown');
  await stockOf(gulberg, 'Engine oil 4L', '17', 'Main');
  await stockOf(gulberg, 'Engine oil 4L', '20');
  await shoot('inventory-stock.png');
  const value = await page.getByTestId('stock-value').innerText();
  assert.match(value, /^Stock value \(shown\): Rs\. 35,000$/);
});

// The list is asked again once a transfer is saved, and shows what it held until the answer comes:
// a check made as the dialog closes would read the list before the transfer.
async function newestTransfer(page, kind) {
  await page.getByTestId('transfer-list').locator('tbody tr').first().getByText(kind, { exact: true }).waitFor();
}

test('stock sent to a branch arrives there from the transfer file, once only', async () => {
  const file = join(files, 'to-model-town.json');
  {
    const { page, inventory, shoot } = gulberg;
    await inventory.open('Transfers');
    await inventory.answerFileDialogs(file);
    await page.getByRole('button', { name: 'Send to a branch' }).click();
    const dialog = inventory.dialog();
    await dialog.getByLabel('Branch name').fill('Model Town #2');
    await inventory.addTransferLine('EO4', '2');
    await shoot('inventory-send.png');
    await dialog.getByRole('button', { name: 'Take out and save file' }).click();
    await dialog.waitFor({ state: 'detached' });
    const [asked] = await inventory.dialogsAsked();
    assert.equal(asked.kind, 'save');
    assert.match(asked.proposedName, /^transfer-Model-Town-2-\d{4}-\d\d-\d\d\.json$/);
    assert.ok(existsSync(file), 'no transfer file was saved');
    await newestTransfer(page, 'Sent to branch');
    const rows = await inventory.tableTexts('transfer-list');
    assert.deepEqual(rows[1].slice(2), ['Sent to branch', 'Main → Model Town #2', '1']);
    await inventory.tab('Stock');
    await stockOf(gulberg, 'Engine oil 4L', '18');
  }

  const { page, inventory, shoot } = modelTown;
  await inventory.open('Transfers');
  await inventory.answerFileDialogs(file);
  await page.getByRole('button', { name: 'Receive from a branch' }).click();
  const dialog = inventory.dialog();
  await dialog.getByRole('button', { name: 'Choose transfer file…' }).click();
  await dialog.getByTestId('transfer-preview').waitFor();
  assert.match(await dialog.getByTestId('transfer-from').innerText(), /^From Ali Lube Gulberg · \S+ · \d\d-\d\d-\d{4}$/);
  const preview = await inventory.tableTexts('transfer-preview');
  assert.deepEqual(preview, [
    ['In the file', 'Here', 'Qty'],
    ['Engine oil 4L\nEO4', 'Engine oil 4L', '2'],
  ]);
  assert.equal(await dialog.getByLabel('Into warehouse').count(), 0, 'one warehouse needs no choice');
  await shoot('inventory-receive.png');
  await dialog.getByRole('button', { name: 'Receive into stock' }).click();
  await dialog.waitFor({ state: 'detached' });
  await newestTransfer(page, 'From branch');
  const rows = await inventory.tableTexts('transfer-list');
  assert.deepEqual(rows[1].slice(2), ['From branch', 'Ali Lube Gulberg → Main', '1']);
  await inventory.tab('Stock');
  await stockOf(modelTown, 'Engine oil 4L', '2');

  await inventory.tab('Transfers');
  await page.getByRole('button', { name: 'Receive from a branch' }).click();
  await dialog.getByRole('button', { name: 'Choose transfer file…' }).click();
  await dialog.getByText('This transfer file has already been received.').waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Receive into stock' }).isDisabled(), true);
  await shoot('inventory-receive-again.png');
});

test('the reorder list is exported and turned into a purchase order for its first supplier', async () => {
  const { page, inventory, shoot, must } = gulberg;
  await inventory.open('Reorder');
  assert.deepEqual(await page.getByRole('tab', { selected: true }).allInnerTexts(), ['Reorder']);
  // The table stands with its headings alone until the list's answer is in.
  await page.getByTestId('reorder-list').locator('tbody tr').first().waitFor();
  const rows = await inventory.tableTexts('reorder-list');
  assert.deepEqual(rows[0], ['Name', 'Supplier', 'In stock', 'Reorder at', 'Order', 'Cost']);
  const listed = await must('reorder_list', { supplierId: null });
  assert.deepEqual(
    rows.slice(1).map((r) => r[0]),
    listed.map((r) => `${r.name}\n${r.code}`),
  );
  const byName = Object.fromEntries(rows.slice(1).map((r) => [r[0], r.slice(1, 5)]));
  assert.deepEqual(byName["Engine oil 4L\nEO4"], ['Karachi Oil Traders', '18', '30', listed.find((r) => r.code === 'EO4').suggestedMilli / 1000 + '']);
  assert.deepEqual(byName["Gear oil 1L\nGO1"].slice(0, 3), ['Lahore Lubes', '4', '10']);
  assert.equal(byName["Air filter\nAF1"], undefined, 'an item without a reorder point is never listed');
  await shoot('inventory-reorder.png');

  const csv = join(files, 'reorder.csv');
  await inventory.answerFileDialogs(csv);
  await page.getByRole('button', { name: 'Export for supplier' }).click();
  await page.getByTestId('reorder-notice').getByText(`3 rows saved to ${csv}`).waitFor();
  assert.ok(readFileSync(csv, 'utf8').includes('Gear oil 1L'));

  const first = listed[0];
  await page.getByRole('button', { name: 'Order (first supplier)' }).click();
  await page.waitForFunction(() => window.location.hash === '#/inventory?tab=purchases');
  const others = listed.filter((r) => r.supplierId !== first.supplierId).map((r) => r.name);
  const lines = listed.filter((r) => r.supplierId === first.supplierId);
  for (const line of lines) await page.getByText(line.name, { exact: true }).first().waitFor();
  for (const name of others) assert.equal(await page.getByText(name, { exact: true }).count(), 0, `${name} is of another supplier`);
  // The form opens with the supplier chosen and each suggested quantity typed in, in list order.
  assert.equal(await page.locator('#po-supplier option:checked').innerText(), first.supplier);
  const quantities = lines.map((_, i) => page.getByRole('textbox', { name: `Qty ${i + 1}`, exact: true }).inputValue());
  assert.deepEqual(await Promise.all(quantities), lines.map((r) => String(r.suggestedMilli / 1000)));
  await shoot('inventory-reorder-order.png');
});
