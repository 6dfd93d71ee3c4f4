// The owner's settings against the real program: shop profile and logo, features and business
// type, users and their limits, and the invoice settings. One shop for the whole file, so the
// tests run in order; each leaves the owner signed in.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { openNewShop } from './support/shop.js';
import { SignIn } from './pages/signIn.js';
import { Shell } from './pages/shell.js';
import { Settings } from './pages/settings.js';

let app;
let browser;
let page;
let invokes;
let signIn;
let shell;
let settings;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
const shot = (name) => page.screenshot({ path: join(outputDir, `${name}.png`) });
// The smallest valid PNG: one transparent pixel.
const tinyPng = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=',
  'base64',
);

async function signInAs(name, pin) {
  // Wait for the sign-in screen itself before asking which face it shows.
  const tiles = page.getByText('Who is at the counter?');
  const pinFor = page.getByText(`Enter PIN for ${name}`);
  const changeUser = page.getByRole('button', { name: 'Change user' });
  await tiles.or(pinFor).or(changeUser).first().waitFor();
  if (await tiles.isVisible()) await signIn.chooseUser(name);
  else if (!(await page.getByText(`Enter PIN for ${name}`).isVisible())) {
    await signIn.switchUser();
    await signIn.chooseUser(name);
  }
  await signIn.waitForPinFor(name);
  await signIn.typePin(pin);
  await shell.waitForHome(name);
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Autos', industry: 'oil_change', owner }));
  signIn = new SignIn(page);
  shell = new Shell(page);
  settings = new Settings(page);
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('the owner finds Settings in the navigation and edits the shop profile', async () => {
  assert.deepEqual(await shell.navLabels(), ['Home', 'POS', 'Invoices', 'Due list', 'Products', 'Customers', 'Inventory', 'Accounts', 'Reports', 'Settings']);
  await page.getByTestId('main-nav').getByRole('link', { name: 'Settings' }).click();
  await settings.field('sp-shopName').waitFor();
  assert.equal(await settings.field('sp-shopName').inputValue(), 'Ali Autos');

  await invokes.clear();
  await settings.chooseLogo('big.png', Buffer.alloc(512 * 1024 + 1));
  assert.equal(await settings.fieldError('sp-logo').textContent(), 'The image is larger than 512 KB.');
  assert.deepEqual(await invokes.sent(), []);

  await settings.chooseLogo('logo.png', tinyPng);
  await page.getByTestId('logo-thumb').waitFor();
  await settings.field('sp-shopName').fill('Ali Autos & Tyres');
  await settings.field('sp-tagline').fill('Quality oil since 1998');
  await settings.field('sp-idleLockMinutes').fill('15x');
  assert.equal(await settings.field('sp-idleLockMinutes').inputValue(), '15');
  await settings.save();
  await settings.waitSaved();

  const [sent] = await invokes.sent('save_shop_profile');
  assert.equal(sent.args.input.logo.kind, 'set');
  assert.equal(sent.args.input.idleLockMinutes, 15);
  assert.equal(sent.args.input.profile.tagline, 'Quality oil since 1998');
  await page.getByTestId('shop-name').filter({ hasText: 'Ali Autos & Tyres' }).waitFor();
  const stored = await invokes.run('shop_profile');
  assert.equal(stored.ok.profile.shopName, 'Ali Autos & Tyres');
  assert.match(stored.ok.logoDataUrl, /^data:image\/png;base64,/);
  assert.equal(stored.ok.idleLockMinutes, 15);
  await shot('settings-shop');

  await settings.field('sp-city').fill('Lahore');
  assert.equal(await settings.panel().getByText('Saved', { exact: true }).count(), 0);
  await settings.field('sp-idleLockMinutes').fill('');
  await settings.save();
  await settings.alert().filter({ hasText: 'Choose between 1 and 240 minutes.' }).waitFor();
  assert.equal(await settings.field('sp-city').inputValue(), 'Lahore');
});

test('switching a feature closes it under its requirements, and the tabs follow', async () => {
  await settings.chooseTab('Business profile');
  await settings.moduleSwitch('Services').waitFor();
  assert.ok((await settings.tabs()).includes('Free services'));

  await invokes.clear();
  await settings.moduleSwitch('Services').uncheck();
  await page.waitForFunction(() => ![...document.querySelectorAll('[role=tab]')].some((t) => t.textContent === 'Free services'));
  assert.deepEqual(
    (await invokes.sent('set_module')).map((c) => c.args),
    [{ module: 'services', enabled: false }],
  );

  await settings.moduleSwitch('Job cards').check();
  await page.getByRole('tab', { name: 'Free services' }).waitFor();
  assert.equal(await settings.moduleSwitch('Services').isChecked(), true);
  assert.equal(await settings.moduleSwitch('Vehicles').isChecked(), true);
  const status = await invokes.run('app_status');
  assert.ok(status.ok.modules.includes('job_cards'));
  assert.ok(status.ok.modules.includes('services'));
  await shot('settings-features');
});

test('a cashier added in Users signs in with the PIN given', async () => {
  await settings.chooseTab('Users');
  await invokes.clear();
  await settings.addUser({ name: 'Sara Bibi', username: ' Sara ', pin: '2222' });
  await settings.userRow('Sara Bibi').waitFor();
  const [made] = await invokes.sent('create_user');
  assert.equal(made.args.input.username, 'sara');
  assert.equal(made.args.input.role, 'cashier');
  assert.equal(made.args.input.permissions, null);
  assert.match(await settings.userRow('Sara Bibi').innerText(), /Cashier/);
  await shot('settings-users');

  await shell.lockWithButton();
  await signInAs('Sara Bibi', '2222');
  assert.deepEqual(await shell.navLabels(), ['Home', 'Job cards', 'POS', 'Invoices', 'Due list', 'Products', 'Customers', 'Inventory', 'Accounts']);
  await shell.goTo('/settings');
  await page.waitForFunction(() => window.location.hash === '#/');
  await shell.lockWithButton();
  await signInAs(owner.name, owner.pin);
});

test('a percent discount limit of 12.5 is sent as 1250 basis points', async () => {
  await settings.open('users');
  await settings.editUser('Sara Bibi');
  await settings.field('u-limitKind').selectOption('percent');
  assert.equal(await settings.dialogSave().isDisabled(), true);
  for (const refused of ['101', '12,5']) {
    await settings.field('u-limit').fill(refused);
    assert.equal(await settings.fieldError('u-limit').textContent(), 'The discount limit is not valid.', refused);
    assert.equal(await settings.dialogSave().isDisabled(), true, refused);
  }
  await settings.field('u-limit').fill('12.5');
  await invokes.clear();
  await shot('settings-user-edit');
  await settings.dialogSave().click();
  await settings.dialog().waitFor({ state: 'detached' });

  const [sent] = await invokes.sent('update_user');
  assert.equal(sent.args.input.permissions.maxDiscountKind, 'percent');
  assert.equal(sent.args.input.permissions.maxDiscountValue, 1250);
  const users = await invokes.run('list_users');
  const sara = users.ok.find((u) => u.username === 'sara');
  assert.equal(sara.permissions.maxDiscountValue, 1250);

  await settings.editUser('Sara Bibi');
  assert.equal(await settings.field('u-limit').inputValue(), '12.5');
  await page.keyboard.press('Escape');
  await settings.dialog().waitFor({ state: 'detached' });
});

test('invoice settings are refused when wrong, then saved and read back', async () => {
  await settings.open('invoice');
  await settings.field('is-invoicePrefix').waitFor();
  await settings.field('is-invoicePrefix').fill('ali');
  assert.equal(await settings.field('is-invoicePrefix').inputValue(), 'ALI');
  await settings.field('is-dockStations').fill('7a5');
  assert.equal(await settings.field('is-dockStations').inputValue(), '75');
  await settings.save();
  await settings.alert().filter({ hasText: 'Check the invoice settings.' }).waitFor();

  await settings.field('is-dockStations').fill('3');
  await settings.field('is-pageSize').selectOption('a4');
  await page.getByRole('switch', { name: 'Delivery charges' }).check();
  await settings.field('is-shippingDefault').fill('250');
  await settings.field('is-creditLimit').fill('');
  await page.getByRole('switch', { name: 'Print as soon as a bill is saved' }).check();
  await invokes.clear();
  await settings.save();
  await settings.waitSaved();
  const [sent] = await invokes.sent('save_invoice_settings');
  assert.equal(sent.args.input.defaultCreditLimitPaisa, null);
  assert.equal(sent.args.input.shippingDefaultPaisa, 25000);
  await shot('settings-invoice');

  const stored = await invokes.run('invoice_settings');
  assert.equal(stored.ok.invoicePrefix, 'ALI');
  assert.equal(stored.ok.dockStations, 3);
  assert.equal(stored.ok.pageSize, 'a4');
  assert.equal(stored.ok.shippingEnabled, true);
  assert.equal(stored.ok.shippingDefaultPaisa, 25000);
  assert.equal(stored.ok.autoPrint, true);
  assert.equal(stored.ok.defaultCreditLimitPaisa, null);

  await page.reload();
  await invokes.watch();
  await settings.open('invoice');
  await settings.field('is-invoicePrefix').waitFor();
  assert.equal(await settings.field('is-invoicePrefix').inputValue(), 'ALI');
  assert.equal(await settings.field('is-dockStations').inputValue(), '3');
  assert.equal(await settings.field('is-pageSize').inputValue(), 'a4');
  assert.equal(await settings.field('is-shippingDefault').inputValue(), '250');
});

test('changing the business type shows a dry run first, then applies the chosen features', async () => {
  await settings.open('business');
  assert.equal(await settings.currentIndustry(), 'Oil change / lube shop');
  await invokes.clear();
  const preview = await settings.previewIndustryChange('clothing');
  assert.match(preview, /Will be switched on: .*Sizes and colours/);
  assert.match(preview, /Will be switched off \(data kept\): .*Vehicles/);
  assert.deepEqual(await invokes.sent('apply_industry_change'), []);
  assert.equal((await invokes.run('business_profile')).ok.industry, 'oil_change');
  const dialog = settings.dialog();
  await settings.moduleSwitch('Services', dialog).check();
  await shot('settings-industry-preview');

  await settings.applyIndustryChange();
  const [applied] = await invokes.sent('apply_industry_change');
  assert.equal(applied.args.input.industry, 'clothing');
  assert.ok(applied.args.input.modules.includes('services'));
  assert.ok(applied.args.input.modules.includes('variants'));
  assert.equal(applied.args.input.addDefaults, true);
  await page.getByTestId('current-industry').filter({ hasText: 'Clothing' }).waitFor();
  await page.locator('header').getByText('Clothing').waitFor();
  assert.equal(await settings.moduleSwitch('Vehicles').isChecked(), false);
  assert.equal(await settings.moduleSwitch('Services').isChecked(), true);
  await shot('settings-industry-applied');
});

/** The focused element: its text, whether it shows as keyboard-focused, and the ring's shadow. */
function focusedControl() {
  return page.evaluate(() => {
    const el = document.activeElement;
    return { text: el?.textContent ?? '', focusVisible: el?.matches(':focus-visible') ?? false, ring: el ? getComputedStyle(el).boxShadow : 'none' };
  });
}

// A button that waits for its work while pressed dropped the focus to the page's body: the next Tab
// started again at the top.
test('a button pressed from the keyboard keeps the focus, with its ring, through its work', async () => {
  const cases = [
    { tab: 'Shop', button: 'Save', done: () => settings.waitSaved() },
    { tab: 'Invoice', button: 'Save', done: () => settings.waitSaved() },
    { tab: 'Region & currency', button: 'Save', done: () => settings.waitSaved('Saved. Screens and bills now use these settings.') },
    { tab: 'Backup', button: 'Back up now', done: () => page.getByTestId('backup-message').filter({ hasText: 'Backup saved' }).waitFor() },
  ];
  await settings.open();
  for (const { tab, button, done } of cases) {
    await settings.chooseTab(tab);
    const control = settings.panel().getByRole('button', { name: button, exact: true });
    await control.focus();
    await page.keyboard.press('Enter');
    await done();
    await page.waitForFunction(() => !document.activeElement?.hasAttribute('aria-disabled'));
    const focused = await focusedControl();
    assert.equal(focused.text, button, `${tab}: the focus is on "${focused.text}"`);
    assert.ok(focused.focusVisible, `${tab}: "${button}" is not shown as focused`);
    assert.notEqual(focused.ring, 'none', `${tab}: "${button}" draws no ring`);
    await shot(`settings-focus-after-${tab.replace(/\W+/g, '-').toLowerCase()}`);
  }
});
