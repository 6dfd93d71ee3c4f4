// Browser mode's own file dialog, driven as a person drives it, by keyboard and mouse: a report
// saved as CSV and as Excel (and refused in the backups folder), a backup made into a folder, and
// that backup previewed for a restore, each through the dialog; the files are read back. One shop
// for the whole file, in order.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { homedir } from 'node:os';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';
import { chooseTab } from './support/tabs.js';
import { seriousViolations } from './support/axe.js';
import { Reports } from './pages/reports.js';

let app;
let browser;
let page;
let invokes;
let reports;
let exports;
let stick;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
const must = (name, args) => invokes.must(name, args);

function sale(variantId) {
  return {
    layout: 'service', customerId: null, walkinName: '', walkinPhone: '', vehicleId: null, odometerKm: null, intervalKm: null,
    gstInvoice: false, gstInvoiceNo: '',
    lines: [{ kind: 'product', variantId, freeServiceId: null, qtyMilli: 2000, unitPricePaisa: 600_000, discountedPricePaisa: null, lineDiscountPaisa: 0, vehicleType: null }],
    invoiceDiscountKind: 'none', invoiceDiscountValue: 0, serviceChargesPaisa: 0, shippingPaisa: 0, payments: [], payInFull: true,
    cashTenderedPaisa: null, collectPreviousPaisa: 0, collectPreviousTypeId: null, promissoryDate: null, salesPersonId: null,
    serviceMen: [], dockStation: null, additionalText: '', notes: '',
  };
}

const fileDialog = () => page.getByTestId('file-dialog');
const pathBox = () => fileDialog().getByLabel('Folder', { exact: true });
const nameBox = () => fileDialog().getByLabel('File name', { exact: true });

/**
 * Types a folder into the path box, presses Enter and waits until the dialog lists it. The typing
 * waits for the folder the dialog opens in: a fill selects the box's text and types over it in two
 * steps, and that first listing, answered between them, set the box to its folder ahead of the path.
 */
async function goTo(folder) {
  await page.locator('[data-testid="file-dialog"]:not([data-folder=""])').waitFor();
  await pathBox().fill(folder);
  await pathBox().press('Enter');
  await page.locator(`[data-testid="file-dialog"][data-folder="${folder}"]`).waitFor();
}

/** The names the dialog lists, in order. */
async function entries() {
  return fileDialog()
    .getByRole('option')
    .evaluateAll((options) => options.map((o) => o.querySelector('span').textContent));
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Lube', industry: 'oil_change', owner }));
  reports = new Reports(page);
  exports = join(app.home, 'exports');
  stick = join(app.home, 'usb');
  mkdirSync(exports);
  mkdirSync(stick);
  mkdirSync(join(exports, 'older'));
  writeFileSync(join(exports, 'notes.txt'), 'not a report');
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
  const oil = await must('save_product', {
    id: null,
    input: { data: stockProduct({ name: 'Engine oil 4L', code: 'EO4', retailPricePaisa: 600_000 }), image: { kind: 'keep' } },
  });
  await must('save_invoice', { draft: sale(oil.variantId) });
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('a report is saved as CSV through the page\'s dialog, which asks before replacing it', async () => {
  await reports.open();
  await reports.choose('Sales (bills)');
  const heads = await reports.headings();
  await reports.export('CSV');

  // It opens in the documents folder, else the home folder: never in the data folder, where a
  // taken name could be the shop's own file.
  await fileDialog().getByRole('option').first().waitFor();
  const { dataDir } = await must('about');
  const start = await pathBox().inputValue();
  assert.notEqual(start, dataDir);
  assert.ok(start === homedir() || start.endsWith('/Documents'), `started in ${start}`);
  const proposed = await nameBox().inputValue();
  assert.match(proposed, /^[a-z_]+-\d{4}-\d\d-\d\d\.csv$/);
  assert.equal(await nameBox().evaluate((box) => box === document.activeElement), true, 'the name is ready to type over');

  await goTo(exports);
  // Folders to enter and files of the asked kind: the text file is left out.
  assert.deepEqual(await entries(), ['Up one folder', 'older']);
  await page.setViewportSize({ width: 1280, height: 720 });
  await page.screenshot({ path: join(outputDir, 'file-dialog-save-1280x720.png') });
  await nameBox().press('Enter');
  await fileDialog().waitFor({ state: 'detached' });
  const file = join(exports, proposed);
  await reports.message().filter({ hasText: `saved to ${file}` }).waitFor();
  const csv = readFileSync(file, 'utf8');
  assert.ok(csv.includes(heads.join(',')), `the CSV carries the screen's heads: ${csv.slice(0, 160)}`);
  assert.match(csv.split(/\r?\n/)[1], /Imran Khan/, 'the CSV carries the bill');

  // Saving again onto the same name asks first; keeping the file goes back to the name.
  writeFileSync(file, 'older text');
  await reports.export('CSV');
  await goTo(exports);
  assert.deepEqual(await entries(), ['Up one folder', 'older', proposed]);
  await nameBox().press('Enter');
  const question = fileDialog().getByText(`“${proposed}” is already in this folder. Replace it?`);
  await question.waitFor();
  await page.screenshot({ path: join(outputDir, 'file-dialog-replace-1280x720.png') });
  await fileDialog().getByRole('button', { name: 'Choose another name' }).click();
  await question.waitFor({ state: 'detached' });
  await nameBox().press('Enter');
  await fileDialog().getByRole('button', { name: 'Replace' }).click();
  await fileDialog().waitFor({ state: 'detached' });
  await page.waitForFunction((name) => [...document.querySelectorAll('[role="alert"]')].some((a) => a.textContent.includes(name)), file);
  assert.ok(readFileSync(file, 'utf8').includes(heads.join(',')), 'the file was replaced');
});

test('a report is saved as Excel: a zip holding the sheet', async () => {
  await reports.export('Excel');
  await goTo(exports);
  // Only Excel files are offered: the CSV saved before is not.
  assert.deepEqual(await entries(), ['Up one folder', 'older']);
  const proposed = await nameBox().inputValue();
  assert.match(proposed, /\.xlsx$/);
  await fileDialog().getByRole('button', { name: 'Save' }).click();
  await fileDialog().waitFor({ state: 'detached' });
  const file = join(exports, proposed);
  await reports.message().filter({ hasText: `saved to ${file}` }).waitFor();
  const bytes = readFileSync(file);
  assert.equal(bytes.subarray(0, 2).toString('latin1'), 'PK', 'an Excel file is a zip');
  assert.ok(bytes.includes(Buffer.from('xl/worksheets/sheet1.xml')), 'the zip holds the sheet');
});

test('a report saved into the backups folder is refused with its reason, and nothing is written there', async () => {
  const { dataDir } = await must('about');
  const backups = join(dataDir, 'backups');
  const before = readdirSync(backups).sort();
  await reports.export('CSV');
  await goTo(backups);
  await nameBox().press('Enter');
  await fileDialog().waitFor({ state: 'detached' });
  await reports.message().filter({ hasText: "That is one of the app's own files" }).waitFor();
  await page.screenshot({ path: join(outputDir, 'file-dialog-shop-file-refused-1280x720.png') });
  assert.deepEqual(readdirSync(backups).sort(), before);
});

test('leaving the dialog with Esc saves nothing', async () => {
  const before = readdirSync(exports).sort();
  await reports.export('CSV');
  await pathBox().waitFor();
  await page.keyboard.press('Escape');
  await fileDialog().waitFor({ state: 'detached' });
  assert.deepEqual(readdirSync(exports).sort(), before);
});

// The export button waits while its dialog is open and its file is written: disabled, it dropped
// the focus, and the closing dialog sent it to the first field of the screen.
test('a report exported from the keyboard gives the focus back to its button, ringed', async () => {
  const excel = page.getByRole('button', { name: 'Excel', exact: true });
  await excel.focus();
  await page.keyboard.press('Enter');
  await goTo(join(exports, 'older'));
  await nameBox().press('Enter');
  await fileDialog().waitFor({ state: 'detached' });
  await reports.message().filter({ hasText: `saved to ${join(exports, 'older')}/` }).waitFor();
  await page.waitForFunction(() => !document.activeElement?.hasAttribute('aria-disabled'));
  const focused = await page.evaluate(() => ({
    text: document.activeElement?.textContent,
    focusVisible: document.activeElement?.matches(':focus-visible'),
    ring: getComputedStyle(document.activeElement).boxShadow,
  }));
  await page.screenshot({ path: join(outputDir, 'file-dialog-focus-back-on-excel-1280x720.png') });
  assert.deepEqual({ text: focused.text, focusVisible: focused.focusVisible }, { text: 'Excel', focusVisible: true });
  assert.notEqual(focused.ring, 'none', 'the focused Excel button draws no ring');
});

test('a backup goes into a folder chosen in the dialog, and a restore previews it from the file', async () => {
  await page.getByTestId('main-nav').getByRole('link', { name: 'Settings' }).click();
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
  await chooseTab(page, 'Backup');

  await page.getByRole('button', { name: 'Back up to USB…' }).click();
  assert.equal(await fileDialog().getAttribute('data-kind'), 'folder');
  await pathBox().waitFor();
  // Into the folder by the list: the parent by path, then ArrowDown to "usb" and Enter.
  await goTo(app.home);
  await pathBox().press('ArrowDown');
  const options = await entries();
  for (let i = 0; i < options.indexOf('usb'); i += 1) await page.keyboard.press('ArrowDown');
  await page.keyboard.press('Enter');
  await page.locator(`[data-testid="file-dialog"][data-folder="${stick}"]`).waitFor();
  await fileDialog().getByRole('button', { name: 'Choose this folder' }).click();
  const message = page.getByTestId('backup-message');
  await message.filter({ hasText: `Backup saved: ${stick}/` }).waitFor();
  const [backup] = readdirSync(stick).filter((f) => f.endsWith('.db'));
  assert.ok(backup && existsSync(join(stick, backup)), 'no backup file in the folder');

  await page.getByRole('button', { name: 'Restore from a file…' }).click();
  await goTo(stick);
  await pathBox().press('ArrowDown');
  await page.keyboard.press('ArrowDown');
  assert.equal(await nameBox().inputValue(), backup);
  await page.keyboard.press('Enter');
  const preview = page.getByRole('dialog');
  await preview.getByTestId('preview-shop').filter({ hasText: 'Ali Lube' }).waitFor();
  const text = await preview.innerText();
  assert.match(text, /Invoices\s+1\b/, text);
  assert.match(text, /Rs\. 12,000/, text);
  const [previewed] = await invokes.sent('restore_preview');
  assert.equal(previewed.args.path, join(stick, backup));
  await page.screenshot({ path: join(outputDir, 'file-dialog-restore-preview-1280x720.png') });
  await page.keyboard.press('Escape');
});

// The note of a folder with nothing to choose stood inside the list box as an item of its own.
test('the dialog on a folder with nothing to choose has no serious accessibility fault, in an open and a save', async () => {
  const empty = join(app.home, 'empty');
  mkdirSync(empty);
  const check = async (what) => {
    await goTo(empty);
    await fileDialog().getByText('Nothing here to choose.').waitFor();
    await page.screenshot({ path: join(outputDir, `file-dialog-empty-${what}-1280x720.png`) });
    assert.deepEqual(await seriousViolations(page), [], what);
    await page.keyboard.press('Escape');
    await fileDialog().waitFor({ state: 'detached' });
  };
  await page.getByRole('button', { name: 'Restore from a file…' }).click();
  await check('open');
  await reports.open();
  await reports.choose('Sales (bills)');
  await reports.export('CSV');
  await check('save');
});
