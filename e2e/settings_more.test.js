// The owner's remaining settings against the real program: reminders, retail, coupons (one used
// at the counter), sales targets, About's checks, and backups made now and onto a stick (the
// restore, which restarts the program, has a file of its own). One shop for the whole file, so the
// tests run in order.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { answerFileDialogs } from './support/fileDialogs.js';
import { openNewShop } from './support/shop.js';
import { chooseTab } from './support/tabs.js';
import { Shell } from './pages/shell.js';
import { stockProduct } from './support/products.js';
import { cashSale } from './support/sales.js';

let app;
let browser;
let page;
let invokes;
let shell;
let oilVariant;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const product = (name, code, pricePaisa) => stockProduct({ name, code, retailPricePaisa: pricePaisa });

const must = (name, args) => invokes.must(name, args);

async function shoot(name) {
  await page.screenshot({ path: join(outputDir, name) });
}

async function openTab(name) {
  await chooseTab(page, name);
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Lube', industry: 'oil_change', owner }));
  shell = new Shell(page);

  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
  oilVariant = (await must('save_product', { id: null, input: { data: product('Engine oil 4L', 'EO4', 600_000), image: { kind: 'keep' } } })).variantId;
  await must('save_staff', { id: null, input: { name: 'Asad Ali', role: 'sales_person', phone: '', cnic: '', userId: null, joiningDate: null, isActive: true } });
  await must('set_module', { module: 'coupons', enabled: true });
  await must('set_module', { module: 'targets', enabled: true });
  // The modules just switched on reach the page with a fresh status record.
  await page.reload();
  await invokes.watch();
  await shell.waitForHome(owner.name);
  await page.getByTestId('main-nav').getByRole('link', { name: 'Settings' }).click();
  await page.getByRole('heading', { name: 'Settings' }).waitFor();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('the settings show the new tabs in their order', async () => {
  const tabs = await page.getByRole('tablist').first().getByRole('tab').allInnerTexts();
  assert.deepEqual(tabs.slice(-6), ['Reminders', 'Retail', 'Coupons', 'Targets', 'Backup', 'About']);
});

test('a reminder rule is saved with its typed numbers', async () => {
  await openTab('Reminders');
  const card = page.getByTestId('rule-dormant');
  await card.waitFor();
  const save = card.getByRole('button', { name: 'Save' });
  assert.equal(await save.isDisabled(), true);
  await card.getByLabel('Every (days)').fill('120');
  await invokes.clear();
  await save.click();
  await invokes.answered('save_reminder_rule');
  await card.getByRole('button', { name: 'Save', disabled: true }).waitFor();
  const stored = (await must('reminder_rules')).find((r) => r.kind === 'dormant');
  assert.equal(stored.intervalDays, 120);
  await shoot('settings-reminders.png');
});

test('retail settings save only once changed', async () => {
  await openTab('Retail');
  const days = page.getByLabel('Returns accepted for (days)');
  await days.waitFor();
  const save = page.getByRole('button', { name: 'Save' });
  assert.equal(await save.isDisabled(), true);
  await days.fill('14');
  await save.click();
  await page.getByRole('alert').filter({ hasText: 'Saved' }).waitFor();
  assert.equal((await must('retail_settings')).returnPolicyDays, 14);
  await shoot('settings-retail.png');
});

test('a coupon is created, then used at the counter and counted in the list', async () => {
  await openTab('Coupons');
  await page.getByText('No coupons yet.').waitFor();
  await page.getByTestId('new-coupon').click();
  const dialog = page.getByRole('dialog');
  await dialog.getByLabel('Code').fill(' eid-10 ');
  await dialog.getByLabel('Minimum bill').fill('500');
  await dialog.getByLabel('Uses in all').fill('5');
  await shoot('settings-coupon-dialog.png');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await dialog.waitFor({ state: 'detached' });
  const [sent] = await invokes.sent('save_coupon');
  assert.equal(sent.args.data.code, 'EID-10');
  assert.equal(sent.args.data.discountValue, 1000);

  await must('save_invoice', { draft: cashSale(oilVariant, 600_000, { couponCode: 'EID-10' }) });
  await page.getByLabel('Show switched off').check();
  const row = page.getByTestId('coupons').locator('tbody tr').first();
  await row.filter({ hasText: 'Rs. 600' }).waitFor();
  assert.deepEqual(await row.locator('td').allInnerTexts(), ['EID-10', '10%', 'bill ≥ Rs. 500 · 5 uses', '1', 'Rs. 600']);
  await shoot('settings-coupons.png');
});

test('a sales person’s target is saved for the year', async () => {
  await openTab('Targets');
  const box = page.getByTestId('targets-Asad Ali');
  await box.waitFor();
  const save = box.getByRole('button', { name: 'Save' });
  assert.equal(await save.isDisabled(), true);
  await box.getByLabel('Target for Jan').fill('50000');
  await invokes.clear();
  await save.click();
  // The button is disabled while the save is on its way too; the answer is what counts.
  await invokes.answered('save_sales_targets');
  await box.getByRole('button', { name: 'Save', disabled: true }).waitFor();
  const year = new Date().getFullYear();
  const [stored] = await must('sales_targets', { year });
  assert.equal(stored.targetsPaisa[0], 5_000_000);
  assert.equal(await box.getByLabel('Target for Jan').inputValue(), '50000');
  await shoot('settings-targets.png');
});

test('About shows the version and finds the database and stock healthy', async () => {
  await openTab('About');
  await page.getByTestId('app-version').waitFor();
  assert.match(await page.getByTestId('app-version').innerText(), /^\d+\.\d+\.\d+/);
  // The one coupon sale of this file, with the day it was made.
  assert.match(await page.getByRole('definition').nth(4).innerText(), /^1 · (\d\d-\d\d-\d{4}) to \1$/);
  assert.match(await page.getByRole('definition').nth(3).innerText(), /^\d+\.\d MB$/);
  await page.getByRole('button', { name: 'Verify integrity' }).click();
  await page.getByText(/^Database is healthy and the audit log is intact \(\d+ entries checked\)\.$/).waitFor();
  await page.getByRole('button', { name: 'Check stock' }).click();
  await page.getByText('Stock matches its history for every item.').waitFor();
  await shoot('settings-about.png');
});

test('a backup is made now and another onto a stick', async () => {
  await openTab('Backup');
  await page.getByText(/^Folder: /).waitFor();
  const stick = join(app.home, 'usb');
  mkdirSync(stick);
  await answerFileDialogs(page, stick);

  await page.getByRole('button', { name: 'Back up now' }).click();
  const message = page.getByTestId('backup-message');
  await message.filter({ hasText: /^Backup saved: .+\.db$/ }).waitFor();
  const madeNow = (await message.innerText()).split('/').at(-1);
  const row = page.getByTestId('backups').locator('tr').filter({ hasText: madeNow });
  await row.waitFor();
  assert.match(await row.innerText(), /\d\d:\d\d\s+Other|\d\d:\d\d\s+Automatic/);
  assert.match(await row.innerText(), /\d+ KB/);

  await page.getByRole('button', { name: 'Back up to USB…' }).click();
  await message.filter({ hasText: `Backup saved: ${stick}` }).waitFor();
  assert.equal(readdirSync(stick).filter((f) => f.endsWith('.db')).length, 1);
  await shoot('settings-backup.png');
});
