// The first run and the sign-in: the setup wizard, the recovery code, PIN sign-in with its lockout,
// the locks (button, Ctrl+L, idle) and what each role sees. One shop for the whole file, so the
// tests run in order and each leaves the page on the sign-in screen or signed in as it says.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { startApp, startBrowser, outputDir } from './support/app.js';
import { Invokes } from './pages/invokes.js';
import { SetupWizard } from './pages/setupWizard.js';
import { SignIn } from './pages/signIn.js';
import { Shell } from './pages/shell.js';

let app;
let browser;
let page;
let invokes;
let wizard;
let signIn;
let shell;
let recoveryCode;

const owner = { name: 'Imran Khan', username: ' Imran ', pin: '1234' };
const shot = (name) => page.screenshot({ path: join(outputDir, `${name}.png`) });

before(async () => {
  app = await startApp();
  browser = await startBrowser();
  const context = await browser.newContext({
    timezoneId: 'Asia/Karachi',
    locale: 'en-US',
    viewport: { width: 1366, height: 768 },
  });
  page = await context.newPage();
  invokes = new Invokes(page);
  wizard = new SetupWizard(page);
  signIn = new SignIn(page);
  shell = new Shell(page);
  await page.goto(app.launchUrl);
  await invokes.watch();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

async function signInAs(name, pin) {
  if (await page.getByText('Who is at the counter?').isVisible()) await signIn.chooseUser(name);
  await signIn.waitForPinFor(name);
  await signIn.typePin(pin);
  await shell.waitForHome(name);
}

test('the setup wizard starts from the computer\'s country and checks each step', async () => {
  await wizard.waitForStep('Country & currency');
  assert.equal(await wizard.country(), 'PK');
  assert.equal(await wizard.paymentMethods(), 'JazzCash, Easypaisa');
  await shot('setup-region');

  await wizard.chooseCountry('GB');
  assert.equal(await wizard.paymentMethods(), '');
  await wizard.chooseCountry('PK');
  await wizard.next();

  await wizard.waitForStep('Shop');
  await wizard.next();
  assert.equal(await wizard.fieldError('setup-shopName'), 'Required');
  await wizard.fillShop({ shopName: 'Ali Autos', ownerName: 'Imran Khan', city: 'Lahore' });
  // The key after the last field reaches the hidden file box: its button shows the ring.
  await page.locator('#setup-gstNumber').focus();
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'setup-logo');
  const logoRing = await page.evaluate(() => getComputedStyle(document.activeElement.closest('label')).boxShadow);
  assert.match(logoRing, /rgb\(38, 68, 217\) 0px 0px 0px 4px/);
  await shot('setup-shop-logo-focus');
  await wizard.next();

  await wizard.waitForStep('Business type');
  await wizard.next();
  await page.getByText('Required').waitFor();
  // The search's clear button gives the focus back to the search box.
  const search = page.getByRole('searchbox');
  await search.click();
  await page.keyboard.type('workshop');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Space');
  assert.equal(await search.inputValue(), '');
  assert.equal(await page.evaluate(() => document.activeElement.type), 'search');
  await wizard.chooseIndustry('oil_change');
  await shot('setup-business');
  await wizard.next();

  await wizard.waitForStep('Features');
  await wizard.moduleSwitch('Job cards').check();
  assert.equal(await wizard.moduleSwitch('Vehicles').isChecked(), true);
  assert.equal(await wizard.moduleSwitch('Services').isChecked(), true);
  await wizard.moduleSwitch('Services').uncheck();
  assert.equal(await wizard.moduleSwitch('Job cards').isChecked(), false);
  await shot('setup-features');
  await wizard.next();

  await wizard.waitForStep('Owner account');
  await wizard.fillOwner({ ...owner, pin: '123' });
  await wizard.next();
  assert.equal(await wizard.fieldError('setup-secret'), 'Enter exactly 4 digits');
  await wizard.fillOwner(owner);
  await wizard.next();

  await wizard.waitForStep('Invoices');
  await wizard.next();
  await wizard.waitForStep('Starting data');
  await invokes.clear();
  await wizard.next();

  await page.getByTestId('recovery-code').waitFor();
  recoveryCode = (await wizard.recoveryCode()).trim();
  assert.match(recoveryCode, /^[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$/);
  const [sent] = await invokes.sent('complete_setup');
  assert.equal(sent.args.input.adminUsername, 'imran');
  assert.equal(sent.args.input.invoice.gstEnabled, false);
  assert.equal(sent.args.input.invoice.gstRateBp, 1800);
  assert.deepEqual(sent.args.input.paymentMethods, ['JazzCash', 'Easypaisa']);
  await shot('setup-recovery-code');

  await wizard.start();
  await signIn.waitForPinFor('Imran Khan');
  assert.equal(await signIn.focusedBox(), 'pin-box-1');
  await page.reload();
  await invokes.watch();
  await signIn.waitForPinFor('Imran Khan');
  assert.equal(await page.getByTestId('recovery-code').count(), 0);
  const again = await invokes.run('complete_setup', { input: sent.args.input });
  assert.equal(again.error?.code, 'already_set_up');
});

test('a PIN signs in as its fourth digit lands, with exactly one login', async () => {
  await signIn.waitForPinFor('Imran Khan');
  await shot('sign-in-pin');
  await invokes.clear();
  await signIn.typePin('123');
  assert.deepEqual(await invokes.sent('login'), []);
  await signIn.typePin('4');
  await shell.waitForHome('Imran Khan');
  const logins = await invokes.sent('login');
  assert.equal(logins.length, 1);
  assert.equal(logins[0].args.secret, '1234');
  assert.equal(await shell.shopName(), 'Ali Autos');
  await shot('home-owner');
});

test('an owner adds staff, and each role sees its own navigation', async () => {
  for (const [name, username, role, pin] of [
    ['Sara Bibi', 'sara', 'cashier', '2222'],
    ['Bilal Ahmed', 'bilal', 'manager', '3333'],
  ]) {
    const made = await invokes.run('create_user', {
      input: { name, username, role, authKind: 'pin', secret: pin, permissions: null },
    });
    assert.ok(made.ok, JSON.stringify(made.error));
  }
  assert.deepEqual(await shell.navLabels(), ['Home', 'POS', 'Invoices', 'Due list', 'Products', 'Customers', 'Inventory', 'Accounts', 'Reports', 'Settings']);
  await shell.goTo('/no-such-screen');
  await page.waitForFunction(() => window.location.hash === '#/');

  await shell.lockWithButton();
  await signIn.waitForPinFor('Imran Khan');
  await signIn.switchUser();
  await signIn.waitForTiles();
  assert.deepEqual(
    (await signIn.tiles()).map((t) => t.split('\n')[0]),
    ['Imran Khan', 'Bilal Ahmed', 'Sara Bibi'],
  );
  await shot('sign-in-tiles');
  await signIn.chooseUser('Sara Bibi');
  await signIn.waitForPinFor('Sara Bibi');
  assert.equal(await signIn.forgotLink().count(), 0);
  await signIn.typePin('2222');
  await shell.waitForHome('Sara Bibi');
  assert.deepEqual(await shell.navLabels(), ['Home', 'POS', 'Invoices', 'Due list', 'Products', 'Customers', 'Inventory', 'Accounts']);
  await shell.goTo('/settings');
  await page.waitForFunction(() => window.location.hash === '#/');
  await shell.goTo('/job-cards');
  await page.waitForFunction(() => window.location.hash === '#/');
  assert.match(await page.getByRole('button', { name: 'Sara Bibi Cashier' }).innerText(), /Cashier/);
});

test('Ctrl+L locks with a manual sign-out, and the lock screen shows no idle notice', async () => {
  await invokes.clear();
  await shell.lockWithKeys();
  await signIn.waitForPinFor('Sara Bibi');
  const logouts = await invokes.sent('logout');
  assert.deepEqual(logouts.map((c) => c.args.reason), ['manual']);
  assert.equal(await page.getByText(/Locked after/).count(), 0);
  assert.equal(await signIn.focusedBox(), 'pin-box-1');
});

test('a wrong PIN empties and reddens the boxes, and the fifth wrong one locks the user', async () => {
  await signIn.switchUser();
  await signIn.chooseUser('Bilal Ahmed');
  await signIn.waitForPinFor('Bilal Ahmed');
  await signIn.typePin('9999');
  await signIn.alert().filter({ hasText: 'Wrong PIN or password.' }).waitFor();
  assert.deepEqual(await signIn.pinValues(), ['', '', '', '']);
  assert.equal(await signIn.pinMarkedInvalid(), true);
  await page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') === 'pin-box-1');
  await shot('sign-in-wrong-pin');

  await signIn.typePin('9');
  assert.equal(await signIn.pinMarkedInvalid(), false);
  assert.equal(await signIn.alert().count(), 0);
  await signIn.typePin('99');
  await invokes.clear();
  await signIn.typePin('9');
  await signIn.alert().filter({ hasText: 'Wrong PIN or password.' }).waitFor();

  for (let attempt = 3; attempt <= 4; attempt += 1) {
    await page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') === 'pin-box-1');
    await signIn.typePin('9999');
    await signIn.alert().filter({ hasText: 'Wrong PIN or password.' }).waitFor();
  }
  await page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') === 'pin-box-1');
  await signIn.typePin('9999');
  await signIn.alert().filter({ hasText: 'Too many wrong attempts. Try again in 2 minutes.' }).waitFor();
  await page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') === 'pin-box-1');
  await signIn.typePin('3333');
  await signIn.alert().filter({ hasText: 'Too many wrong attempts' }).waitFor();
  assert.equal((await invokes.sent('login')).length, 5);
  await shot('sign-in-locked');
});

test('the owner resets a forgotten PIN with the recovery code and changes it again from the menu', async () => {
  await signIn.switchUser();
  await signIn.chooseUser('Imran Khan');
  await signIn.waitForPinFor('Imran Khan');
  const newCode = await signIn.recover({ username: ' IMRAN ', code: recoveryCode.toLowerCase().replace(/-/g, ' '), secret: '5678' });
  assert.match(newCode.trim(), /^[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}-[A-HJ-NP-Z2-9]{4}$/);
  assert.notEqual(newCode.trim(), recoveryCode);
  await shot('recover-owner');
  await page.getByRole('dialog').getByRole('button', { name: 'Close' }).first().click();

  // The focus comes back to the PIN boxes as the dialog closes: the digits typed next go there without a click.
  await page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') === 'pin-box-1');
  await signIn.typePin('5678');
  await shell.waitForHome('Imran Khan');
  await shell.openUserMenu();
  assert.equal(await shell.textSize(), '100%');
  await shell.biggerText();
  assert.equal(await shell.textSize(), '110%');
  assert.equal(await page.evaluate(() => document.documentElement.style.fontSize), '17.6px');
  await shot('user-menu');
  await page.keyboard.press('Escape');
  await shell.changeMyPin('5678', '1234');
  await shell.lockWithButton();
  await signIn.waitForPinFor('Imran Khan');
  assert.equal(await page.evaluate(() => document.documentElement.style.fontSize), '');
  await signIn.typePin('1234');
  await shell.waitForHome('Imran Khan');
});

test('the page locks itself after the shop\'s idle minutes without input', async () => {
  const view = await invokes.run('shop_profile');
  const saved = await invokes.run('save_shop_profile', {
    input: { profile: view.ok.profile, logo: { kind: 'keep' }, idleLockMinutes: 1 },
  });
  assert.equal(saved.ok?.idleLockMinutes, 1, JSON.stringify(saved.error));
  // The idle clock starts as the page loads, so the wait counts from the reload: on a busy
  // machine the home screen can take seconds of that minute to show.
  const started = Date.now();
  await page.reload();
  await invokes.watch();
  await shell.waitForHome('Imran Khan');
  await page.getByText('Locked after 1 minute without activity. Sign in to continue.').waitFor({ timeout: 100_000 });
  const waited = Date.now() - started;
  assert.ok(waited >= 59_000 && waited <= 90_000, `locked after ${waited} ms`);
  assert.deepEqual((await invokes.sent('logout')).map((c) => c.args.reason), ['idle']);
  await signIn.waitForPinFor('Imran Khan');
  await shot('sign-in-idle');
});
