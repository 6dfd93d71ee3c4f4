// The desktop window under Xvfb: it shows the first-run page with its styles, as the browser does;
// a second launch hands over and exits, closing runs the exit hook, the page's policy holds inside
// the window, every paper size prints on its own paper, and a restore through the page restarts
// the window on the restored shop.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, existsSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { exited, outputDir, program, startApp, startBrowser, stopProgram } from './support/app.js';
import { readPicture, readsAs } from './support/ocr.js';
import { stockProduct } from './support/products.js';
import { openNewShop } from './support/shop.js';

let display;
let xvfb;
let home;
// Every copy of the program started here, so that a failed test cannot leave one writing in the
// data folder that `after` removes.
const copies = [];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function env() {
  return { ...process.env, DISPLAY: display, XDG_DATA_HOME: join(home, 'data'), XDG_STATE_HOME: join(home, 'state') };
}

function logText() {
  const file = join(home, 'state', 'pk.tandoma.app', 'logs', 'Tandoma.log');
  return existsSync(file) ? readFileSync(file, 'utf8') : '';
}

async function waitFor(check, what, ms = 30000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    if (check()) return;
    await sleep(200);
  }
  assert.fail('timed out waiting for ' + what);
}

function launch(args, stdio) {
  const child = spawn(program, args, { env: env(), stdio });
  copies.push(child);
  return child;
}

// A copy of the program whose page has started (it said so in the log after its launch).
async function launchStarted() {
  const before = logText().length;
  const child = launch([], 'ignore');
  const started = '[tdm_lib::commands::system][INFO] user interface started';
  // Beside the other browser tests the window can take well over half a minute to start. A copy
  // that never started must not stay to take the next launch's hand-over.
  try {
    await waitFor(() => logText().slice(before).includes(started), 'the page', 90_000);
  } catch (e) {
    await stopProgram(child);
    throw e;
  }
  return child;
}

/**
 * A virtual screen of the window's own size, so that the screen's picture is the window's. Xvfb
 * picks a free display and writes its number once it takes connections.
 */
function startScreen() {
  const child = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1366x768x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  return new Promise((ready, fail) => {
    let said = '';
    child.stdio[3].on('data', (chunk) => {
      said += chunk;
      if (said.includes('\n')) ready({ child, display: ':' + said.trim() });
    });
    child.on('error', (e) => fail(new Error('cannot start Xvfb: ' + e.message)));
    child.on('exit', (code) => fail(new Error('Xvfb ended with ' + code)));
  });
}

before(async () => {
  home = mkdtempSync(join(tmpdir(), 'tdm-desktop-'));
  ({ child: xvfb, display } = await startScreen());
});

after(async () => {
  await Promise.all(copies.map(stopProgram));
  xvfb?.kill('SIGTERM');
  rmSync(home, { recursive: true, force: true });
});

function screenshot(file) {
  execFileSync('import', ['-display', display, '-window', 'root', file]);
}

// Root-mean-square difference of two pictures, 0 (same) to 1, on 32-pixel blocks of grey: what
// the styles lay out counts, how two engines draw the letters does not.
function difference(a, b) {
  const blocks = [a, b].map((file) => {
    const small = file.replace(/\.png$/, '-blocks.png');
    execFileSync('convert', [file, '-colorspace', 'gray', '-resize', '43x24!', small]);
    return small;
  });
  const compared = spawnSync('compare', ['-metric', 'RMSE', ...blocks, 'null:'], { encoding: 'utf8' });
  blocks.forEach((file) => rmSync(file));
  const match = compared.stderr.match(/\(([\d.e-]+)\)/);
  assert.ok(match, 'compare said: ' + compared.stderr);
  return Number(match[1]);
}

// The first-run page as the browser draws it at the window's size.
async function browserRendering(file) {
  const app = await startApp();
  const browser = await startBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    await page.goto(app.launchUrl);
    await page.getByRole('heading', { level: 1 }).waitFor();
    await page.screenshot({ path: file });
  } finally {
    await browser.close();
    await app.stop();
  }
}

test('the window shows the first-run page with its styles, as the browser shows it', async () => {
  const child = await launchStarted();
  try {
    const shot = join(outputDir, 'desktop-first-run.png');
    // The first frames may still be on their way: read the screen until the title shows. The bound
    // guards against a page that never draws; beside other browser tests its first answer and
    // paint can take well over a quarter of a minute.
    let text = '';
    for (const end = Date.now() + 60000; Date.now() < end; await sleep(500)) {
      screenshot(shot);
      text = readPicture(shot);
      if (readsAs('set up your shop', 'i').test(text)) break;
    }
    assert.match(text, readsAs('set up your shop', 'i'), 'the window shows no first-run title; it shows: ' + text);
    assert.equal(execFileSync('identify', ['-format', '%wx%h', shot], { encoding: 'utf8' }), '1366x768');

    const browserShot = join(outputDir, 'browser-first-run.png');
    await browserRendering(browserShot);
    const apart = difference(shot, browserShot);
    assert.ok(apart < 0.05, `the window's picture is ${apart} away from the browser's`);
  } finally {
    await stopProgram(child);
  }
});

test('a second launch hands over to the first, and closing runs the exit hook', async () => {
  const first = await launchStarted();
  const firstExit = exited(first);

  const second = launch([], ['ignore', 'pipe', 'ignore']);
  let said = '';
  second.stdout.on('data', (c) => (said += c));
  assert.equal(await exited(second), 0);
  assert.match(said, /already running/);
  assert.equal(first.exitCode, null, 'the first copy keeps running');

  // The way a desktop session's end closes it.
  first.kill('SIGTERM');
  assert.equal(await firstExit, 0);
  assert.match(logText(), /(backup on close failed|automatic backup \(app close\))/);
});

test('inside the window the policy refuses foreign scripts and requests, and each paper size prints', async () => {
  const folder = join(home, 'smoke');
  mkdirSync(folder, { recursive: true });
  const child = launch(['--smoke', folder], 'ignore');
  assert.equal(await exited(child), 0);
  const report = JSON.parse(readFileSync(join(folder, 'smoke.json'), 'utf8'));
  assert.deepEqual(report.policy, {
    inline: 'refused',
    network: 'refused',
    foreignScript: 'refused',
    closeWindow: 'shell call shell_close_window is not allowed',
    foreignUrl: 'shell_open_url refused https://example.com/: not on the allow-list',
  });
  // Paper in points (1 mm = 72 / 25.4 pt), rounded as pdfinfo prints it.
  const expected = {
    a4: '595 x 842',
    a4l: '842 x 595',
    a5: '420 x 595',
    a6: '298 x 420',
    thermal80: '227 x 842',
    sticker: '198 x 142',
    label: '142 x 85',
  };
  for (const [index, entry] of report.printed.entries()) {
    assert.equal(entry.error, null, entry.size);
    const pdf = join(folder, `print-${index + 1}-${entry.size}.pdf`);
    const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
    assert.match(info, new RegExp('Page size:\\s+' + expected[entry.size] + ' pts'), entry.size);
  }
  assert.equal(report.printed.length, 7);
});

/**
 * Where `words` stand on the screen (the first place, or the last with `last`), or null: the
 * reader's boxes of the words on one line.
 */
function findOnScreen(words, { last = false } = {}) {
  const shot = join(outputDir, 'desktop-find.png');
  screenshot(shot);
  const tsv = execFileSync('tesseract', [shot, 'stdout', 'tsv'], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore'],
    env: { ...process.env, OMP_THREAD_LIMIT: '1' },
  });
  // level, page, block, paragraph, line, word, left, top, width, height, confidence, text
  const boxes = tsv
    .split('\n')
    .slice(1)
    .map((line) => line.split('\t'))
    .filter((cells) => cells.length === 12 && cells[11].trim() !== '');
  const bare = (word) => word.replace(/[….]+$/, '');
  const wanted = words.split(' ').map(bare);
  let found = null;
  for (let i = 0; i + wanted.length <= boxes.length && !(found && !last); i++) {
    const run = boxes.slice(i, i + wanted.length);
    const sameLine = run.every((b) => b.slice(1, 5).join() === run[0].slice(1, 5).join());
    if (!sameLine || !run.every((b, k) => bare(b[11]) === wanted[k])) continue;
    const left = Math.min(...run.map((b) => +b[6]));
    const right = Math.max(...run.map((b) => +b[6] + +b[8]));
    const top = Math.min(...run.map((b) => +b[7]));
    const bottom = Math.max(...run.map((b) => +b[7] + +b[9]));
    found = { x: Math.round((left + right) / 2), y: Math.round((top + bottom) / 2) };
  }
  return found;
}

function xdotool(...args) {
  execFileSync('xdotool', args, { env: env() });
}

/** Clicks `words` once the window shows them. */
async function clickOnScreen(words, { ms = 60_000, last = false } = {}) {
  let at = null;
  for (const end = Date.now() + ms; !at && Date.now() < end; ) {
    at = findOnScreen(words, { last });
    if (!at) await sleep(500);
  }
  assert.ok(at, `the window never showed "${words}"; it shows: ${readPicture(join(outputDir, 'desktop-find.png'))}`);
  xdotool('mousemove', String(at.x), String(at.y), 'click', '1');
}

async function screenShows(pattern, what, ms = 60_000) {
  const shot = join(outputDir, 'desktop-read.png');
  let text = '';
  for (const end = Date.now() + ms; Date.now() < end; await sleep(500)) {
    screenshot(shot);
    text = readPicture(shot);
    if (pattern.test(text)) return text;
  }
  assert.fail(`the window never showed ${what}; it shows: ${text}`);
}

test('a restore through the page restarts the window on the restored shop, with no error shown', async () => {
  // The shop, its backup and a product added after it, made in browser mode on the window's folders.
  const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
  const shop = await openNewShop({ shopName: 'Ali Lube', industry: 'oil_change', owner, home });
  const dataDir = join(home, 'data', 'pk.tandoma.app');
  let backup;
  try {
    // No automatic copy beside the one made here: the backups list then holds it alone.
    await shop.invokes.must('save_backup_settings', { input: { autoBackupEnabled: false, backupFolder: '' } });
    backup = await shop.invokes.must('backup_now');
    await shop.invokes.must('save_product', {
      id: null,
      input: { data: stockProduct({ name: 'Gear oil 1L', code: 'GO1', retailPricePaisa: 150_000 }), image: { kind: 'keep' } },
    });
  } finally {
    await shop.browser.close();
    await shop.app.stop();
  }
  const backups = join(dataDir, 'backups');
  for (const name of readdirSync(backups)) if (join(backups, name) !== backup) rmSync(join(backups, name));
  const gearOil = () =>
    execFileSync('sqlite3', ['-readonly', join(dataDir, 'tdm.db'), "SELECT count(*) FROM products WHERE name = 'Gear oil 1L'"], {
      encoding: 'utf8',
    }).trim();
  assert.equal(gearOil(), '1');

  const child = await launchStarted();
  try {
    const before = logText().length;
    await screenShows(readsAs('Enter PIN for Imran Khan', 'i'), 'the sign-in');
    xdotool('mousemove', '683', '20');
    xdotool('type', '--delay', '100', owner.pin);
    await clickOnScreen('Settings');
    await clickOnScreen('Backup');
    // The backup's row, below the button that opens a file.
    await clickOnScreen('Restore…', { last: true });
    await screenShows(readsAs('Type RESTORE to confirm', 'i'), 'the restore dialog');
    xdotool('type', '--delay', '100', 'RESTORE');
    xdotool('key', 'Return');
    // The same process runs the window again, on the restored data, at the sign-in.
    await waitFor(() => logText().slice(before).includes('restored database from'), 'the restore at the restart', 120_000);
    const text = await screenShows(readsAs('Enter PIN for Imran Khan', 'i'), 'the sign-in after the restart', 120_000);
    assert.doesNotMatch(text, /went wrong/i);
    assert.equal(child.exitCode, null, 'the program runs on');
  } finally {
    await stopProgram(child);
  }
  assert.equal(gearOil(), '0', 'the product added after the backup is gone');
});
