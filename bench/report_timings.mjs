// Report timings on a grown shop, measured in Chromium against the program in browser mode, as an
// owner meets them: a year typed into the report's From box to
//  - the first rows on screen (the first frame whose table shows the year's rows and totals), and
//  - every row in (the first frame whose table holds as many rows as its totals row counts),
// with the page's long tasks (over 50 ms on the main thread) meanwhile and the commands sent.
// Medians over TRIES tries, for the bill list and for item sales. Nothing is asserted: these are
// figures to read. The copied shop has no backup of the day, so the program's start takes one and
// checks it beside the counter; the timings wait for that, as an owner's reports meet any hour of
// the day but the first minute (--during-backup times them beside it).
//
// Run from the repository root once the program is built (with the front end embedded) and the
// e2e packages are installed (cd e2e && npm install), on a shop made by the benches' generator
// (reports_bench or scale_bench keep one under $TDM_SCALE_SHOPS/1GB); the shop is copied first:
//   TDM_PROGRAM=build/tandoma node bench/report_timings.mjs --shop=/work/shops/1GB [--tries=3]
// The generator's shop signs in as "Bilal Ahmed" with the PIN 1234.
import { spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { program, startBrowser, stopProgram } from '../e2e/support/app.js';
import { SignIn } from '../e2e/pages/signIn.js';
import { Shell } from '../e2e/pages/shell.js';

const argument = (name, fallback) => process.argv.find((a) => a.startsWith(`--${name}=`))?.split('=')[1] ?? fallback;
const SHOP = argument('shop', join(process.env.TDM_SCALE_SHOPS ?? join(tmpdir(), 'tdm-scale-shops'), '1GB'));
const TRIES = Number(argument('tries', 3));
const DURING_BACKUP = process.argv.includes('--during-backup');
const owner = { name: 'Bilal Ahmed', pin: '1234' };
// A day of the shop has fewer rows than this in either report; its year has many more.
const dayRowsAtMost = 5000;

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

/** A copy of the kept shop where the program looks for its data, backups left behind. */
function copyShop(home) {
  const into = join(home, 'data', 'pk.tandoma.app');
  mkdirSync(into, { recursive: true });
  for (const name of ['tdm.db', 'tdm.db-wal', 'tdm.db-shm']) {
    if (existsSync(join(SHOP, name))) copyFileSync(join(SHOP, name), join(into, name));
  }
}

/** Resolves once the start's backup in `home` has been checked and named (".db", not ".db.unchecked"). */
async function backupChecked(home) {
  const folder = join(home, 'data', 'pk.tandoma.app', 'backups');
  const giveUp = Date.now() + 180_000;
  while (!(existsSync(folder) && readdirSync(folder).some((name) => name.endsWith('.db')))) {
    if (Date.now() > giveUp) throw new Error('the start\'s backup was not checked within 3 minutes');
    await new Promise((resolve) => setTimeout(resolve, 250));
  }
}

/** Counts the page's long tasks and times each command's round trip, from now on. */
async function watchPage(page) {
  await page.evaluate(() => {
    window.__longTasks = [];
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.__longTasks.push({ start: entry.startTime, ms: entry.duration });
    }).observe({ type: 'longtask', buffered: false });
    const ipc = window.__TDM_IPC__;
    const send = ipc.invoke.bind(ipc);
    window.__calls = [];
    ipc.invoke = (name, args) => {
      const call = { name, firstRows: args?.firstRows ?? null, from: args?.from ?? null, start: performance.now(), end: null };
      window.__calls.push(call);
      return send(name, args).finally(() => (call.end = performance.now()));
    };
  });
}

/**
 * Types `from` (DD-MM-YYYY) into the From box and resolves with the ms from its input event to
 * the first frame showing the period's first rows (a totals row counting over `atLeast` rows)
 * and to the first frame holding every row, with the long tasks and report calls meanwhile.
 */
async function timeYear(page, from, atLeast) {
  await page.evaluate((least) => {
    const counted = () => {
      const foot = document.querySelector('[data-testid="report-totals"] td');
      const match = foot?.textContent?.match(/\(([\d,]+) rows?\)/);
      return match ? Number(match[1].replaceAll(',', '')) : 0;
    };
    // Rows of this choice: an earlier answer stays on screen, dimmed, until the new one is in.
    const bodyRows = () => {
      const table = document.querySelector('[data-testid="report-table"]');
      return table && !table.closest('.opacity-60') ? table.querySelectorAll('tbody tr[aria-rowindex]').length : 0;
    };
    const held = () => Number(document.querySelector('[data-testid="report-table"]')?.getAttribute('aria-rowcount') ?? 0) - 2;
    window.__timing = new Promise((resolve, reject) => {
      const watchdog = setTimeout(() => reject(new Error('not shown within 60 s')), 60_000);
      const begin = () => {
        document.removeEventListener('input', begin, true);
        const t0 = performance.now();
        const calls = window.__calls.length;
        const tasks = window.__longTasks.length;
        let first = null;
        const tick = () => {
          const total = counted();
          if (first === null && total > least && bodyRows() > 0) first = performance.now() - t0;
          if (first === null || held() < total || bodyRows() === 0) return requestAnimationFrame(tick);
          clearTimeout(watchdog);
          // Long tasks are reported a little after they end: read them on the next frame but one.
          requestAnimationFrame(() => requestAnimationFrame(() => resolve({
            first,
            all: performance.now() - t0,
            longTasks: window.__longTasks.slice(tasks).map((t) => Math.round(t.ms)),
            calls: window.__calls.slice(calls).map((c) => ({ name: c.name, firstRows: c.firstRows, from: c.from, wait: Math.round(c.start - t0), trip: c.end === null ? null : Math.round(c.end - c.start) })),
          })));
        };
        requestAnimationFrame(tick);
      };
      document.addEventListener('input', begin, true);
    });
  }, atLeast);
  await page.getByLabel('From', { exact: true }).fill(from);
  return page.evaluate(() => window.__timing);
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

async function main() {
  const home = mkdtempSync(join(tmpdir(), 'tdm-report-bench-'));
  const browser = await startBrowser();
  let app = null;
  try {
    copyShop(home);
    app = await launch(home);
    const context = await browser.newContext({ timezoneId: 'Asia/Karachi', locale: 'en-US', viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    await page.goto(app.launchUrl);
    const signIn = new SignIn(page);
    await signIn.waitForPinFor(owner.name);
    await signIn.typePin(owner.pin);
    await new Shell(page).waitForHome(owner.name);
    await page.getByTestId('main-nav').getByRole('link', { name: 'Reports' }).click();
    await page.getByTestId('report-table').waitFor();
    if (!DURING_BACKUP) await backupChecked(home);
    await watchPage(page);

    const today = await page.evaluate(() => new Date().toISOString().slice(0, 10));
    const yearAgo = new Date(Date.parse(`${today}T00:00:00Z`) - 365 * 86_400_000).toISOString().slice(0, 10);
    const typed = (iso) => iso.split('-').reverse().join('-');
    for (const [n, name] of ['Sales (bills)', 'Sales by item'].entries()) {
      await page.getByRole('navigation', { name: 'Reports' }).getByRole('button', { name, exact: true }).click();
      await page.getByRole('group', { name: 'Dates' }).getByRole('button', { name: 'Dates…', exact: true }).click();
      const runs = [];
      for (let i = 0; i < TRIES; i += 1) {
        // From a day's report to the year.
        await page.getByLabel('From', { exact: true }).fill(typed(today));
        await page.waitForFunction((most) => {
          const match = document.querySelector('[data-testid="report-totals"] td')?.textContent?.match(/\(([\d,]+) rows?\)/);
          return match && Number(match[1].replaceAll(',', '')) <= most;
        }, dayRowsAtMost);
        // A year starting a day earlier each try, and other days for each report: an answer
        // already at hand (the next report opens on the dates of the last try) is never timed.
        const from = new Date(Date.parse(`${yearAgo}T00:00:00Z`) - (n * TRIES + i) * 86_400_000).toISOString().slice(0, 10);
        runs.push(await timeYear(page, typed(from), dayRowsAtMost));
      }
      console.log(`${name}, a year to ${today}, ${TRIES} tries:`);
      console.log(`  first rows on screen: median ${median(runs.map((r) => r.first)).toFixed(0)} ms (${runs.map((r) => r.first.toFixed(0)).join(', ')})`);
      console.log(`  every row in:         median ${median(runs.map((r) => r.all)).toFixed(0)} ms (${runs.map((r) => r.all.toFixed(0)).join(', ')})`);
      console.log(`  longest main-thread task: ${runs.map((r) => Math.max(0, ...r.longTasks)).join(', ')} ms; long tasks: ${runs.map((r) => r.longTasks.length).join(', ')}`);
      for (const run of runs) {
        // A report read in stretches makes many calls: the first two and the number and time of the rest.
        const rest = run.calls.slice(2);
        const restTrips = rest.reduce((sum, c) => sum + (c.trip ?? 0), 0);
        console.log(`  report calls (ms from the input): ${JSON.stringify(run.calls.slice(0, 2))}` +
          (rest.length ? ` and ${rest.length} more, ${restTrips} ms of round trips in all` : ''));
      }
    }
    await context.close();
  } finally {
    if (app) await stopProgram(app.child);
    await browser.close();
    rmSync(home, { recursive: true, force: true });
  }
}

await main();
