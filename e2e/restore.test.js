// A restore through the page against the real program in browser mode, nothing faked: confirmed
// by typing RESTORE, the program restarts itself on the same address, applies the staged backup as
// a start does, and the same tab comes back on the restored shop at sign-in, with no error shown
// on the way.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { stockProduct } from './support/products.js';
import { openNewShop } from './support/shop.js';
import { chooseTab } from './support/tabs.js';
import { SignIn } from './pages/signIn.js';
import { Shell } from './pages/shell.js';

let app;
let browser;
let page;
let invokes;
/** Every alert the page showed, in every page the tab loaded. */
const alerts = [];

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const must = (name, args) => invokes.must(name, args);

async function findProduct(q) {
  const { rows } = await must('search_products', {
    filter: { q, categoryId: null, kind: null, includeInactive: true, lowStock: false, limit: 10, offset: 0 },
  });
  return rows;
}

/** Records each alert as it appears, in this page and in every page loaded after it. */
async function recordAlerts() {
  await page.exposeFunction('__recordAlert', (text, destructive) => alerts.push({ text, destructive }));
  const watch = () => {
    const seen = new WeakSet();
    const look = () => {
      for (const el of document.querySelectorAll('[role=alert]')) {
        if (seen.has(el) || !el.textContent) continue;
        seen.add(el);
        window.__recordAlert(el.textContent, /destructive/.test(el.className));
      }
    };
    new MutationObserver(look).observe(document, { subtree: true, childList: true, characterData: true });
  };
  await page.addInitScript(watch);
  await page.evaluate(watch);
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Lube', industry: 'oil_change', owner }));
  await recordAlerts();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('a restore restarts the program and the same tab comes back on the restored shop at sign-in', async () => {
  await page.getByTestId('main-nav').getByRole('link', { name: 'Settings' }).click();
  await chooseTab(page, 'Backup');
  await page.getByRole('button', { name: 'Back up now' }).click();
  const message = page.getByTestId('backup-message');
  await message.filter({ hasText: /^Backup saved: .+\.db$/ }).waitFor();
  const backup = (await message.innerText()).split('/').at(-1);

  // Added after the backup: the restore takes it away.
  await must('save_product', { id: null, input: { data: stockProduct({ name: 'Gear oil 1L', code: 'GO1', retailPricePaisa: 150_000 }), image: { kind: 'keep' } } });
  assert.equal((await findProduct('Gear oil')).length, 1);

  const addressBefore = new URL(page.url()).origin;
  await page.getByTestId('backups').locator('tr').filter({ hasText: backup }).getByRole('button', { name: 'Restore…' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByTestId('preview-shop').filter({ hasText: 'Ali Lube' }).waitFor();
  const confirm = dialog.getByRole('button', { name: 'Restore and restart' });
  assert.equal(await confirm.isDisabled(), true);
  await dialog.getByLabel('Type RESTORE to confirm').fill(' restore ');
  assert.equal(await confirm.isDisabled(), false);
  await page.screenshot({ path: join(outputDir, 'settings-restore.png') });
  await confirm.click();
  await dialog.getByText('Restoring… the app will restart.').waitFor();
  // The dialog stays while the program restarts: Esc does not take it away.
  await page.keyboard.press('Escape');
  assert.equal(await dialog.getByText('Restoring… the app will restart.').isVisible(), true);

  // The closing backup and the start on the restored data both come before the tab reloads.
  const signIn = new SignIn(page);
  await page.getByText(new RegExp(`^(Enter PIN for ${owner.name}|Who is at the counter\\?)$`)).waitFor({ timeout: 120_000 });
  await page.screenshot({ path: join(outputDir, 'restore-back-at-sign-in.png') });
  assert.equal(new URL(page.url()).origin, addressBefore, 'the tab stays at its address');
  assert.equal(new URL(page.url()).hash.replace(/^#\/?/, ''), '', 'the tab opens at the start');
  if (await page.getByText('Who is at the counter?').isVisible()) await signIn.chooseUser(owner.name);
  await signIn.waitForPinFor(owner.name);
  await signIn.typePin(owner.pin);
  await new Shell(page).waitForHome(owner.name);
  await invokes.watch();

  assert.deepEqual(await findProduct('Gear oil'), [], 'the product added after the backup is gone');
  assert.deepEqual(alerts.filter((a) => a.destructive || /went wrong/i.test(a.text)), []);
  const log = readFileSync(join(app.home, 'state', 'pk.tandoma.app', 'logs', 'Tandoma.log'), 'utf8');
  assert.match(log, /restored database from .+\.db/);
});
