// Counter timings on a shop of 100,000 products, measured in Chromium against the program in
// browser mode, as a cashier meets them:
//  - keystroke to search results shown: the last key of a name search to the first frame showing
//    the new suggestions (the item box's 150 ms pause before it searches is inside that figure and
//    is reported separately, with the native search's round trip);
//  - a change to the cart to native totals shown: a quantity typed in a line to the first frame
//    showing the new total (the counter's 120 ms pause before it asks for the preview, the native
//    preview's round trip and the rest are reported separately).
// Medians and 95th percentiles over TRIES tries. Nothing is asserted: these are figures to read.
//
// Run from the repository root once the program is built (with the front end embedded) and the
// e2e packages are installed (cd e2e && npm install):
//   TDM_PROGRAM=build/tandoma node bench/counter_timings.mjs [--products=100000] [--tries=30]
// The shop is made through the setup wizard with one product, then, with the program stopped,
// grown to the catalogue size by set-based SQL (sqlite3) copying that product; the program is then
// started again on it. Needs sqlite3 and Chromium (as the e2e tests do).
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { program, startBrowser, stopProgram } from '../e2e/support/app.js';
import { Invokes } from '../e2e/pages/invokes.js';
import { SetupWizard } from '../e2e/pages/setupWizard.js';
import { SignIn } from '../e2e/pages/signIn.js';
import { Shell } from '../e2e/pages/shell.js';
import { Counter } from '../e2e/pages/counter.js';

const option = (name, fallback) => Number(process.argv.find((a) => a.startsWith(`--${name}=`))?.split('=')[1] ?? fallback);
const PRODUCTS = option('products', 100_000);
const TRIES = option('tries', 30);
const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

/** The program on the data folder under `home`; resolves with it and its launch address. */
function launch(home) {
  const child = spawn(program, ['--browser'], {
    env: { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_STATE_HOME: join(home, 'state') },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let seen = '';
    child.on('exit', (code) => reject(new Error('program ended with ' + code)));
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = seen.match(/http:\/\/127\.0\.0\.1:\d+\/launch\?code=[0-9a-f]+/);
      if (match) resolve({ child, launchUrl: match[0] });
    });
  });
}

/** The shop's database file: the largest *.db under the data folder, backups aside. */
function databaseOf(home) {
  const found = [];
  const walk = (dir) => {
    for (const name of readdirSync(dir)) {
      const path = join(dir, name);
      if (statSync(path).isDirectory()) {
        if (name !== 'backups') walk(path);
      }
      else if (name.endsWith('.db')) found.push(path);
    }
  };
  walk(join(home, 'data'));
  return found.sort((a, b) => statSync(b).size - statSync(a).size)[0];
}

const NAMES = ['Shell Helix', 'Castrol Magnatec', 'Total Quartz', 'Mobil Super', 'Bosch Filter', 'NGK Plug', 'Dunlop Tyre', 'Tapal Tea', 'Olpers Milk', 'Shan Masala'];
const GRADES = ['5W-30', '10W-40', '20W-50', 'Classic', 'Family Pack', '1L', '4L', 'Gold'];

/** Grows the shop to `PRODUCTS` products by copying the one stored product, in one transaction. */
function growCatalogue(db) {
  const names = NAMES.map((n, i) => `WHEN ${i} THEN '${n}'`).join(' ');
  const grades = GRADES.map((g, i) => `WHEN ${i} THEN '${g}'`).join(' ');
  return execFileSync('sqlite3', [db], {
    input: `
PRAGMA foreign_keys = ON;
BEGIN;
CREATE TEMP TABLE seq AS WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < ${PRODUCTS}) SELECT i FROM n;
INSERT INTO products (uuid, kind, name, code, unit_id, is_active, created_at, updated_at)
  SELECT printf('bench-p-%d', i), 'stock',
         (CASE i % ${NAMES.length} ${names} END) || ' ' || (CASE (i / ${NAMES.length}) % ${GRADES.length} ${grades} END) || ' ' || (i % 997),
         printf('P%06d', i), t.unit_id, 1, t.created_at, t.updated_at
  FROM seq, (SELECT unit_id, created_at, updated_at FROM products ORDER BY id LIMIT 1) AS t;
INSERT INTO product_variants (uuid, product_id, is_default, sku, barcode, retail_price_paisa, cost_paisa, created_at, updated_at)
  SELECT printf('bench-v-%d', p.id), p.id, 1, p.code, printf('89%011d', p.id), 10000 + (p.id % 500) * 100, 0, p.created_at, p.updated_at
  FROM products AS p WHERE p.uuid LIKE 'bench-p-%';
COMMIT;
SELECT COUNT(*) FROM products;
`,
    encoding: 'utf8',
  });
}

async function signedInPage(browser, launchUrl, firstRun) {
  const context = await browser.newContext({ timezoneId: 'Asia/Karachi', locale: 'en-US', viewport: { width: 1366, height: 768 } });
  const page = await context.newPage();
  await page.goto(launchUrl);
  const invokes = new Invokes(page);
  await invokes.watch();
  if (firstRun) {
    const wizard = new SetupWizard(page);
    await wizard.complete({ shopName: 'Bench Store', industry: 'general_store', owner });
    await wizard.start();
  }
  const signIn = new SignIn(page);
  await signIn.waitForPinFor(owner.name);
  await signIn.typePin(owner.pin);
  await new Shell(page).waitForHome(owner.name);
  return { page, invokes };
}

const quantile = (values, q) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
};
const figures = (values) => `median ${quantile(values, 0.5).toFixed(1)} ms, p95 ${quantile(values, 0.95).toFixed(1)} ms`;

/** Times each command's round trip in the page, by name. */
async function timeCommands(page) {
  await page.evaluate(() => {
    const ipc = window.__TDM_IPC__;
    const send = ipc.invoke.bind(ipc);
    window.__calls = [];
    ipc.invoke = (name, args) => {
      const call = { name, start: performance.now(), end: null };
      window.__calls.push(call);
      return send(name, args).finally(() => (call.end = performance.now()));
    };
  });
}

/**
 * Does `act` and resolves with the ms from the keydown (or input event) it causes to the first
 * animation frame where the function body `shownSource` answers true, with the commands sent
 * meanwhile. The listener is in place before `act` starts.
 */
async function timeUntil(page, act, shownSource) {
  await page.evaluate((source) => {
    const shown = new Function(source);
    window.__timing = new Promise((resolve, reject) => {
      const watchdog = setTimeout(() => reject(new Error('not shown within 10 s')), 10_000);
      const begin = () => {
        document.removeEventListener('keydown', begin, true);
        document.removeEventListener('input', begin, true);
        const t0 = performance.now();
        const from = window.__calls.length;
        const tick = () => {
          if (!shown()) return requestAnimationFrame(tick);
          clearTimeout(watchdog);
          const calls = window.__calls.slice(from).map((c) => ({ name: c.name, wait: c.start - t0, trip: c.end === null ? null : c.end - c.start }));
          resolve({ ms: performance.now() - t0, calls });
        };
        requestAnimationFrame(tick);
      };
      document.addEventListener('keydown', begin, true);
      document.addEventListener('input', begin, true);
    });
  }, shownSource);
  await act();
  return page.evaluate(() => window.__timing);
}

async function main() {
  const home = mkdtempSync(join(tmpdir(), 'tdm-counter-bench-'));
  const browser = await startBrowser();
  try {
    let app = await launch(home);
    let { page, invokes } = await signedInPage(browser, app.launchUrl, true);
    const must = async (name, args) => {
      const answer = await invokes.run(name, args);
      if (!('ok' in answer)) throw new Error(`${name}: ${JSON.stringify(answer.error)}`);
      return answer.ok;
    };
    await must('save_product', {
      id: null,
      input: {
        data: {
          kind: 'stock', name: 'Shell Helix 5W-30 1', name2: '', code: 'P000001', barcode: '8900000000001', brandId: null, categoryId: null,
          details: '', unitId: null, retailPricePaisa: 10_000, discountedPricePaisa: null, costPaisa: 0, reorderPointMilli: 0, autoReorder: false,
          preferredSupplierId: null, reminderDays: null, reminderKm: null, commissionKind: 'none', commissionValue: 0, parentProductId: null,
          isSerialized: false, hasBatches: false, warrantyMonths: 0, rackLocation: '', oilGrade: '', isActive: true, attributes: [], tyre: null,
          partNumbers: [], fitments: [], packagePrices: [],
        },
        image: { kind: 'keep' },
      },
    });
    const settings = await must('invoice_settings');
    await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
    await page.context().close();
    await stopProgram(app.child);

    const started = Date.now();
    const db = databaseOf(home);
    const count = growCatalogue(db).trim();
    console.log(`catalogue: ${count} products in ${db} (${((Date.now() - started) / 1000).toFixed(1)} s)`);

    app = await launch(home);
    ({ page, invokes } = await signedInPage(browser, app.launchUrl, false));
    await timeCommands(page);
    const counter = new Counter(page);
    await page.getByTestId('main-nav').getByRole('link', { name: 'POS' }).click();
    await counter.waitForItemBoxFocus();

    // Search: "castrol magnatec 45", then the timed "6", each try another number.
    const search = [];
    const listbox = `const box = document.querySelector('[role="listbox"][aria-label="Matching items"]');`;
    for (let i = 0; i < TRIES; i += 1) {
      const number = String(100 + ((i * 37) % 890));
      await counter.itemBox().fill('');
      await counter.itemBox().pressSequentially(`castrol magnatec ${number.slice(0, -1)}`);
      await page.getByRole('listbox', { name: 'Matching items' }).waitFor();
      await page.waitForTimeout(400);
      const before = await page.getByRole('listbox', { name: 'Matching items' }).textContent();
      search.push(
        await timeUntil(
          page,
          () => page.keyboard.press(number.at(-1)),
          `${listbox} return box !== null && box.querySelector('[role="option"]') !== null && box.textContent !== ${JSON.stringify(before)};`,
        ),
      );
    }
    await counter.itemBox().fill('');

    // Cart: one line, its quantity typed anew each try.
    await counter.scan('8900000000001');
    await counter.waitForLines(1);
    await counter.waitForSettled();
    const cart = [];
    const qty = counter.lineRows().first().getByLabel('Qty');
    for (let i = 0; i < TRIES; i += 1) {
      const old = await counter.total();
      cart.push(
        await timeUntil(
          page,
          () => qty.fill(String(2 + (i % 40))),
          `const t = document.querySelector('[data-testid="pos-total"]'); return t.textContent !== ${JSON.stringify(old)} && !t.className.includes('opacity');`,
        ),
      );
      await counter.waitForSettled();
    }

    const tripOf = (tries, name) => tries.flatMap((t) => t.calls.filter((c) => c.name === name && c.trip !== null).slice(-1));
    console.log(`\nproducts: ${count}, tries: ${TRIES}`);
    console.log(`keystroke to search results shown: ${figures(search.map((t) => t.ms))}`);
    const searches = tripOf(search, 'search_products');
    console.log(`  of which the pause before searching: ${figures(searches.map((c) => c.wait))}`);
    console.log(`  search_products round trip: ${figures(searches.map((c) => c.trip))}`);
    console.log(`  shown without the pause: ${figures(search.map((t) => t.ms - (t.calls.findLast((c) => c.name === 'search_products')?.wait ?? 0)))}`);
    console.log(`cart change to native totals shown: ${figures(cart.map((t) => t.ms))}`);
    const previews = tripOf(cart, 'preview_invoice');
    console.log(`  of which the pause before the preview: ${figures(previews.map((c) => c.wait))}`);
    console.log(`  preview_invoice round trip: ${figures(previews.map((c) => c.trip))}`);
    console.log(`  shown without the pause: ${figures(cart.map((t) => t.ms - (t.calls.findLast((c) => c.name === 'preview_invoice')?.wait ?? 0)))}`);
    await stopProgram(app.child);
  } finally {
    await browser.close();
    rmSync(home, { recursive: true, force: true });
  }
}

await main();
