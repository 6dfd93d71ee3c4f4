// The first run and the owner's settings on a 1280 x 720 screen: nothing cut, wrapped or out of
// line, only the screen area scrolls, refusals come into view, and the focus goes back where it
// was when a dialog closes. One shop for the whole file, so the tests run in order.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { startApp, startBrowser, outputDir } from './support/app.js';
import {
  clippedFocusRing,
  cutSelects,
  insideBox,
  lineTops,
  textGaps,
  unevenFields,
  windowScroll,
} from './support/geometry.js';
import { Invokes } from './pages/invokes.js';
import { SetupWizard } from './pages/setupWizard.js';
import { SignIn } from './pages/signIn.js';
import { Shell } from './pages/shell.js';
import { Settings } from './pages/settings.js';

let app;
let browser;
let page;
let invokes;
let wizard;
let signIn;
let shell;
let settings;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
const shot = (name) => page.screenshot({ path: join(outputDir, `${name}.png`) });

before(async () => {
  app = await startApp();
  browser = await startBrowser();
  const context = await browser.newContext({
    timezoneId: 'Asia/Karachi',
    locale: 'en-US',
    viewport: { width: 1280, height: 720 },
  });
  page = await context.newPage();
  invokes = new Invokes(page);
  wizard = new SetupWizard(page);
  signIn = new SignIn(page);
  shell = new Shell(page);
  settings = new Settings(page);
  await page.goto(app.launchUrl);
  await invokes.watch();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('the country step shows every choice whole and its fields level', async () => {
  await wizard.waitForStep('Country & currency');
  const form = page.locator('form');
  assert.deepEqual(await cutSelects(form), []);
  assert.deepEqual(await unevenFields(form), { wrapped: [], uneven: [] });
  assert.equal((await lineTops(wizard.pills())).length, 1);
  await shot('small-setup-region');
  await page.locator('#region-cashDenominations').scrollIntoViewIfNeeded();
  await shot('small-setup-region-tax');
});

test('the wizard takes no shop name longer than it can store, and its pills stay on one line', async () => {
  await wizard.next();
  await wizard.waitForStep('Shop');
  await page.locator('#setup-shopName').fill('A'.repeat(300));
  assert.equal((await page.locator('#setup-shopName').inputValue()).length, 80);
  await wizard.fillShop({ shopName: 'Ali Autos', ownerName: 'Imran Khan', city: 'Lahore' });
  await wizard.next();
  await wizard.chooseIndustry('oil_change');
  await wizard.next();
  await wizard.waitForStep('Features');
  await wizard.next();
  await wizard.fillOwner(owner);
  await wizard.next();
  await wizard.waitForStep('Invoices');
  await wizard.next();
  await wizard.waitForStep('Starting data');
  assert.equal((await lineTops(wizard.pills())).length, 1);
  await shot('small-setup-data');

  for (const step of ['Invoices', 'Owner account', 'Features', 'Business type', 'Shop']) {
    await wizard.back();
    await wizard.waitForStep(step);
    assert.equal((await lineTops(wizard.pills())).length, 1, step);
  }
  assert.deepEqual(await wizard.pillTexts(), [
    'Country & currency',
    '2Shop',
    'Business type',
    'Features',
    'Owner account',
    'Invoices',
    '7Starting data',
  ]);
  await shot('small-setup-back-to-shop');
});

test('setup finishes and the owner signs in', async () => {
  for (const step of ['Business type', 'Features', 'Owner account', 'Invoices', 'Starting data']) {
    await wizard.next();
    await wizard.waitForStep(step);
  }
  await wizard.next();
  await page.getByTestId('recovery-code').waitFor();
  const [sent] = await invokes.sent('complete_setup');
  assert.equal(sent.args.input.shop.shopName, 'Ali Autos');
  await wizard.start();
  await signIn.waitForPinFor(owner.name);
  await signIn.typePin(owner.pin);
  await shell.waitForHome(owner.name);
});

test('the shop profile scrolls inside the screen area only, under a header that stays', async () => {
  await settings.open();
  await settings.field('sp-shopName').waitFor();
  await page.mouse.move(640, 500);
  for (let i = 0; i < 12; i += 1) await page.mouse.wheel(0, 400);
  const save = settings.panel().getByRole('button', { name: 'Save', exact: true });
  await page.waitForFunction(() => {
    const main = document.querySelector('main');
    return main.scrollTop + main.clientHeight >= main.scrollHeight - 1;
  });
  assert.deepEqual(await windowScroll(page), { scrollY: 0, overflow: 0 });
  assert.equal((await page.locator('header').boundingBox()).y, 0);
  assert.equal(await save.isVisible(), true);
  assert.equal(await insideBox(settings.field('sp-logo'), page.getByText('Choose logo…')), true);
  await shot('small-settings-shop-end');
});

test('a refused save comes into view and marks the field it names', async () => {
  await page.evaluate(() => document.querySelector('main').scrollTo(0, 0));
  await settings.field('sp-shopName').fill('');
  await settings.field('sp-shopName').press('Enter');
  const refusal = settings.alert().filter({ hasText: 'Enter the shop name.' });
  await refusal.waitFor();
  await page.waitForFunction(
    () => {
      const box = document.querySelector('[role=tabpanel] [role=alert]').getBoundingClientRect();
      return box.top >= 0 && box.bottom <= window.innerHeight;
    },
    undefined,
    { timeout: 5000 },
  );
  assert.equal(await settings.field('sp-shopName').getAttribute('aria-invalid'), 'true');
  await shot('small-settings-shop-refused');

  await settings.field('sp-shopName').fill('Ali Autos');
  assert.equal(await refusal.count(), 0);
  assert.equal(await settings.field('sp-shopName').getAttribute('aria-invalid'), null);
});

test('the region tab shows every choice whole', async () => {
  await settings.chooseTab('Region & currency');
  await settings.field('region-moneyDecimals').waitFor();
  assert.deepEqual(await cutSelects(settings.panel()), []);
  assert.deepEqual(await unevenFields(settings.panel()), { wrapped: [], uneven: [] });
  await shot('small-settings-region');
});

test('the users table keeps its headings and cells apart', async () => {
  await settings.chooseTab('Users');
  await settings.addUser({
    name: 'Muhammad Bilal Ahmed Siddiqui Qureshi of Main Bazaar Road',
    username: 'bilal',
    pin: '3333',
  });
  await settings.editUser('Muhammad Bilal');
  await page.getByRole('switch', { name: 'Active' }).uncheck();
  await settings.dialogSave().click();
  await settings.dialog().waitFor({ state: 'detached' });
  const table = page.getByTestId('users-table');
  for (const gap of [...(await textGaps(table, 'thead tr')), ...(await textGaps(table, 'tbody tr'))]) {
    assert.ok(gap.gap >= 12, `${gap.between}: ${gap.gap}px`);
  }
  await shot('small-settings-users');
});

test('the edit dialog shows the focus ring of its first field whole, and gives the focus back', async () => {
  const edit = settings.userRow(owner.name).getByRole('button', { name: 'Edit' });
  await edit.click();
  await settings.dialog().waitFor();
  await page.waitForFunction(() => document.activeElement?.id === 'u-name');
  const ring = await clippedFocusRing(page);
  assert.ok(ring.ring > 0, 'the focused name field draws a ring');
  assert.deepEqual({ ...ring, ring: 0 }, { ring: 0, left: 0, right: 0, top: 0, bottom: 0 });
  await shot('small-settings-user-edit');

  await page.keyboard.press('Escape');
  await settings.dialog().waitFor({ state: 'detached' });
  await page.waitForFunction(() => document.activeElement?.textContent === 'Edit');
  assert.equal(await edit.evaluate((button) => button === document.activeElement), true);
});

test('renaming yourself shows the new name in the header at once and after a reload', async () => {
  const edit = settings.userRow(owner.name).getByRole('button', { name: 'Edit' });
  await edit.click();
  await settings.field('u-name').fill('Imran Khan Niazi');
  await settings.dialogSave().click();
  await settings.dialog().waitFor({ state: 'detached' });
  await page.getByTestId('user-name').filter({ hasText: 'Imran Khan Niazi' }).waitFor();
  await shot('small-settings-renamed');
  assert.equal(await settings.userRow('Imran Khan Niazi').getByRole('button', { name: 'Edit' }).evaluate(
    (button) => button === document.activeElement,
  ), true);

  await page.reload();
  await invokes.watch();
  await settings.open();
  assert.equal(await shell.userName(), 'Imran Khan Niazi');
});

test('after "Forgot PIN" closes, the digits typed go into the PIN boxes', async () => {
  await shell.lockWithButton();
  await signIn.waitForPinFor('Imran Khan Niazi');
  await signIn.forgotLink().click();
  await page.getByRole('dialog').waitFor();
  await page.keyboard.press('Escape');
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  await page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') === 'pin-box-1');
  await shot('small-sign-in-after-forgot');
  await signIn.typePin(owner.pin);
  await page.getByTestId('user-name').filter({ hasText: 'Imran Khan Niazi' }).waitFor();
});
