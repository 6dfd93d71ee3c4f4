// The restore of a shop large enough that it takes seconds, through the Settings screen against the
// real program in browser mode: from the click on "Restore and restart" until the tab reloads on
// the restarted program, the dialog keeps saying it is restoring, its button stays disabled, no
// error shows (not even while the old program has gone and the new one is not yet answering), and
// the page keeps drawing frames and answering. Signed in again, the shop is the backup's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { stockProduct } from './support/products.js';
import { openNewShop } from './support/shop.js';
import { chooseTab } from './support/tabs.js';
import { pause } from './support/waiting.js';
import { Products } from './pages/products.js';
import { SignIn } from './pages/signIn.js';
import { Shell } from './pages/shell.js';

let app;
let browser;
let page;
let invokes;

const owner = { name: 'Bilal Ahmed', username: 'bilal', pin: '2468' };
const BUSY = 'Restoring… the app will restart.';
// Products with a picture of the largest size taken, of bytes that do not compress: about 190 MB
// of shop, whose checks and copies make the restore take seconds.
const PICTURES = 360;

const must = (name, args) => invokes.must(name, args);

/** Saves `count` products, each with a picture of random bytes behind a PNG signature. */
async function addPictureProducts(count) {
  await page.evaluate(async (n) => {
    const size = 524_000;
    const bytes = new Uint8Array(size);
    const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
    for (let i = 0; i < n; i += 1) {
      for (let at = 0; at < size; at += 65_536) crypto.getRandomValues(bytes.subarray(at, Math.min(size, at + 65_536)));
      bytes.set(signature, 0);
      let text = '';
      for (let at = 0; at < size; at += 32_768) text += String.fromCharCode(...bytes.subarray(at, at + 32_768));
      const dataUrl = 'data:image/png;base64,' + btoa(text);
      const data = window.__stockProduct(`Display item ${String(i + 1).padStart(3, '0')}`, `DI${i + 1}`);
      await window.__TDM_IPC__.invoke('save_product', { id: null, input: { data, image: { kind: 'set', dataUrl } } });
    }
  }, count);
}

async function findProduct(q) {
  const { rows } = await must('search_products', {
    filter: { q, categoryId: null, kind: null, includeInactive: true, lowStock: false, limit: 10, offset: 0 },
  });
  return rows;
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Bilal Spares', industry: 'general_store', owner }));
  const blank = stockProduct({});
  await page.evaluate((b) => {
    window.__stockProduct = (name, code) => ({ ...b, name, code, retailPricePaisa: 100_000 });
  }, blank);
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('a restore that takes seconds shows its busy state until the tab is back at sign-in, then the shop is the backup', async () => {
  await addPictureProducts(PICTURES);
  const saved = await must('save_product', {
    id: null,
    input: { data: stockProduct({ name: 'Brake pads front', code: 'BPF', retailPricePaisa: 450_000 }), image: { kind: 'keep' } },
  });

  await page.getByTestId('main-nav').getByRole('link', { name: 'Settings' }).click();
  await chooseTab(page, 'Backup');
  await page.getByRole('button', { name: 'Back up now' }).click();
  const message = page.getByTestId('backup-message');
  await message.filter({ hasText: /^Backup saved: .+\.db$/ }).waitFor({ timeout: 120_000 });
  const backup = (await message.innerText()).split('/').at(-1);
  const { backups } = await must('list_backups');
  const size = backups.find((b) => b.path.endsWith(backup)).sizeBytes;

  // Renamed after the backup: the restore brings the old name back.
  await must('save_product', {
    id: saved.id,
    input: { data: stockProduct({ name: 'Brake pads rear', code: 'BPF', retailPricePaisa: 450_000 }), image: { kind: 'keep' } },
  });
  assert.equal((await findProduct('Brake pads front')).length, 0);

  await page.getByTestId('backups').locator('tr').filter({ hasText: backup }).getByRole('button', { name: 'Restore…' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByTestId('preview-shop').filter({ hasText: 'Bilal Spares' }).waitFor({ timeout: 120_000 });
  await dialog.getByLabel('Type RESTORE to confirm').fill('RESTORE');

  // The longest time between two frames the page drew, and a mark that this is the page before
  // the restart: the reloaded page has neither.
  await page.evaluate(() => {
    window.__beforeRestart = true;
    window.__longestFrameGap = 0;
    let last = performance.now();
    const frame = (now) => {
      window.__longestFrameGap = Math.max(window.__longestFrameGap, now - last);
      last = now;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });

  // Messages already on the screen (the backup's) are not the restore's.
  const shownBefore = await page.evaluate(() => [...document.querySelectorAll('[role=alert]')].map((a) => a.textContent));
  const clicked = Date.now();
  await dialog.getByRole('button', { name: 'Restore and restart' }).click();
  await dialog.getByText(BUSY).waitFor();
  const shownAfter = Date.now() - clicked;

  const samples = [];
  let shot = 0;
  for (;;) {
    const asked = Date.now();
    let seen;
    try {
      seen = await page.evaluate(([busy, before]) => {
        if (!window.__beforeRestart) return null;
        const dialogs = [...document.querySelectorAll('[role=dialog]')];
        const button = dialogs[0]?.querySelector('button[type=submit]');
        return {
          busy: dialogs.length === 1 && dialogs[0].textContent.includes(busy),
          // Pressed, the button keeps the focus: marked disabled rather than disabled.
          buttonDisabled: button?.disabled === true || button?.getAttribute('aria-disabled') === 'true',
          alerts: [...document.querySelectorAll('[role=alert]')].map((a) => a.textContent).filter((t) => t !== busy && !before.includes(t)),
          frameGap: window.__longestFrameGap,
          answered: [...window.__answered],
        };
      }, [BUSY, shownBefore]);
    } catch {
      seen = null; // the old page went while it was asked
    }
    if (seen === null) break;
    samples.push({ at: Date.now() - clicked, answerMs: Date.now() - asked, ...seen });
    if (shot < 2 && samples.length % 15 === 0) {
      shot += 1;
      await page.screenshot({ path: join(outputDir, `restore-large-busy-${shot}.png`) });
    }
    await pause(100);
  }
  const reloadedAfter = Date.now() - clicked;

  const restoreAnswered = samples.find((s) => s.answered.includes('restore_backup'))?.at;
  console.log(
    `shop ${(size / 1e6).toFixed(0)} MB: busy shown ${shownAfter} ms after the click, restore_backup answered ` +
      `by ${restoreAnswered} ms, tab reloaded after ${reloadedAfter} ms; ${samples.length} looks, slowest answer ` +
      `${Math.max(...samples.map((s) => s.answerMs))} ms, longest frame gap ${Math.round(samples.at(-1).frameGap)} ms`,
  );
  assert.ok(samples.length >= 10, `the restore took long enough to watch (${reloadedAfter} ms)`);
  for (const s of samples) {
    assert.ok(s.busy, `the dialog says it is restoring at ${s.at} ms`);
    assert.ok(s.buttonDisabled, `the button stays disabled at ${s.at} ms`);
    assert.deepEqual(s.alerts, [], `no other message at ${s.at} ms`);
  }
  // A page held by the restore would stop drawing and answering for most of the wait; a busy
  // machine only delays it for moments.
  assert.ok(Math.max(...samples.map((s) => s.answerMs)) < reloadedAfter / 2, 'the page answers throughout');
  assert.ok(samples.at(-1).frameGap < reloadedAfter / 2, 'the page draws throughout');

  const signIn = new SignIn(page);
  await page.getByText(new RegExp(`^(Enter PIN for ${owner.name}|Who is at the counter\\?)$`)).waitFor({ timeout: 120_000 });
  if (await page.getByText('Who is at the counter?').isVisible()) await signIn.chooseUser(owner.name);
  await signIn.waitForPinFor(owner.name);
  await signIn.typePin(owner.pin);
  await new Shell(page).waitForHome(owner.name);
  await invokes.watch();

  const products = new Products(page);
  await products.open();
  await products.search('Brake pads');
  await products.row('Brake pads front').waitFor();
  assert.equal(await products.row('Brake pads rear').count(), 0, 'the name given after the backup is gone');
  await page.screenshot({ path: join(outputDir, 'restore-large-restored.png') });
});
