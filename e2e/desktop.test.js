// The desktop window under Xvfb: it shows the first-run page with its styles, as the browser does;
// its controls show the page's focus ring and its search boxes one clear button; a second launch
// hands over and exits, closing runs the exit hook, a launch during a close waits for it and then
// opens, Ctrl+C and a closed terminal close it the same way, the page's policy holds inside the
// window, every paper size prints on its own paper, a restore through the page never leaves the
// screen blank and restarts the window on the restored shop, a signal closes the window with a
// dialog open, and the counter's bill in progress outlasts a visit to another screen.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, existsSync, rmSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { exited, outputDir, program, startApp, startBrowser, stopProgram } from './support/app.js';
import { readPicture, readsAs } from './support/ocr.js';
import { stockProduct } from './support/products.js';
import { cashSale } from './support/sales.js';
import { loadHalfTheProcessors } from './support/load.js';
import { sampleScreen, screenshot as shootScreen, startScreen } from './support/screen.js';
import { openNewShop } from './support/shop.js';
import { pause, waitFor } from './support/waiting.js';

let display;
let xvfb;
let home;
// Every copy of the program started here, so that a failed test cannot leave one writing in the
// data folder that `after` removes.
const copies = [];

/** The window's environment, with `more` over it (a home folder of the test's own, say). */
function env(more = {}) {
  return { ...process.env, DISPLAY: display, XDG_DATA_HOME: join(home, 'data'), XDG_STATE_HOME: join(home, 'state'), ...more };
}

function logText() {
  const file = join(home, 'state', 'pk.tandoma.app', 'logs', 'Tandoma.log');
  return existsSync(file) ? readFileSync(file, 'utf8') : '';
}

function launch(args, stdio, more = {}) {
  const child = spawn(program, args, { env: env(more), stdio });
  copies.push(child);
  return child;
}

// A copy of the program whose page has started (it said so in the log after its launch).
async function launchStarted(more = {}) {
  const before = logText().length;
  const child = launch([], 'ignore', more);
  const started = '[tdm_lib::commands::system][INFO] user interface started';
  // Beside the other browser tests the window can take well over half a minute to start. A copy
  // that never started must not stay to take the next launch's hand-over.
  try {
    await waitFor(() => logText().slice(before).includes(started), 'the page', { ms: 90_000 });
  } catch (e) {
    await stopProgram(child);
    throw e;
  }
  return child;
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

const screenshot = (file) => shootScreen(display, file);

/** Reads the screen until it shows `words`; the bound guards against a page that never draws them. */
async function screenShowing(file, words, ms = 60000) {
  let text = '';
  const read = () => {
    screenshot(file);
    text = readPicture(file);
    return readsAs(words, 'i').test(text) && text;
  };
  return waitFor(read, () => `the window does not show "${words}"; it shows: ${text}`, { ms, every: 500 });
}

/** Key presses and typing into the focused window, as a keyboard user gives them. */
function press(...keys) {
  execFileSync('xdotool', ['key', '--delay', '100', ...keys], { env: env() });
}

function typeText(text) {
  execFileSync('xdotool', ['type', '--delay', '60', text], { env: env() });
}

// The focus ring's colour (the ring token, hsl(230 70% 50%)), which nothing else on the page uses.
const ringColour = 'rgb(38,68,217)';

/** The pixels of `file` in the ring's colour, as a white-on-black mask (one ImageMagick argument list). */
const ringMask = (file) => [file, '-fuzz', '7%', '-fill', 'black', '+opaque', ringColour, '-fill', 'white', '-opaque', ringColour];

function ringPixels(file) {
  return Number(execFileSync('convert', [...ringMask(file), '-format', '%[fx:round(mean*w*h)]', 'info:'], { encoding: 'utf8' }));
}

/** The box the focus ring encloses: {x, y, w, h} in screen pixels. */
function ringBox(file) {
  const geometry = execFileSync('convert', [...ringMask(file), '-trim', '-format', '%w %h %X %Y', 'info:'], { encoding: 'utf8' });
  const [w, h, x, y] = geometry.split(' ').map(Number);
  return { x, y, w, h };
}

/**
 * How much of each side of the box the ring encloses shows the ring: for each side, the share of
 * its length drawn in the ring's colour (near 1 where the ring shows whole, less only by its round
 * corners; near 0 where it is cut off).
 */
function ringSides(file) {
  const { x, y, w, h } = ringBox(file);
  const drawn = (crop, scale) =>
    Number(execFileSync('convert', [...ringMask(file), '-crop', crop, '+repage', '-scale', scale, '-threshold', '0', '-format', '%[fx:mean]', 'info:'], { encoding: 'utf8' }));
  return {
    top: drawn(`${w}x3+${x}+${y}`, `${w}x1!`),
    bottom: drawn(`${w}x3+${x}+${y + h - 3}`, `${w}x1!`),
    left: drawn(`3x${h}+${x}+${y}`, `1x${h}!`),
    right: drawn(`3x${h}+${x + w - 3}+${y}`, `1x${h}!`),
  };
}

/** The words inside the focus ring of the screenshot `file`. */
function wordsInRing(file) {
  const { x, y, w, h } = ringBox(file);
  const crop = file.replace(/\.png$/, '-ring.png');
  execFileSync('convert', [file, '-crop', `${w}x${h}+${x}+${y}`, '+repage', '-scale', '300%', crop]);
  return readPicture(crop, { block: true });
}

/**
 * Presses Tab (or `key`) and screenshots `file` until the focus ring shows somewhere else than
 * before (at most five seconds): on a busy machine the first pictures still show the stop before.
 * Answers the ring's pixels.
 */
async function tabToNextRing(file, key = 'Tab') {
  screenshot(file);
  const before = JSON.stringify(ringBox(file));
  press(key);
  let pixels = 0;
  const moved = () => {
    screenshot(file);
    pixels = ringPixels(file);
    return pixels >= 40 && JSON.stringify(ringBox(file)) !== before;
  };
  // A ring that never moves is answered by its pixels, which the caller judges.
  await waitFor(moved, 'the ring to move', { ms: 5000 }).catch(() => {});
  return pixels;
}

function assertRingWhole(file, what) {
  const sides = ringSides(file);
  for (const [side, share] of Object.entries(sides)) {
    assert.ok(share > 0.6, `${what}: the ring's ${side} side shows on ${Math.round(share * 100)}% of its length (${file})`);
  }
}

/** Pixels darker than mid-grey in a part of `file`: the strokes of an icon or a letter. */
function darkPixels(file, { x, y, w, h }) {
  const crop = `${w}x${h}+${x}+${y}`;
  const out = execFileSync('convert', [file, '-crop', crop, '-colorspace', 'gray', '-threshold', '50%', '-negate', '-format', '%[fx:round(mean*w*h)]', 'info:'], {
    encoding: 'utf8',
  });
  return Number(out);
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
    // The first frames may still be on their way: beside other browser tests its first answer and
    // paint can take well over a quarter of a minute.
    await screenShowing(shot, 'set up your shop');
    assert.equal(execFileSync('identify', ['-format', '%wx%h', shot], { encoding: 'utf8' }), '1366x768');

    const browserShot = join(outputDir, 'browser-first-run.png');
    await browserRendering(browserShot);
    const apart = difference(shot, browserShot);
    assert.ok(apart < 0.05, `the window's picture is ${apart} away from the browser's`);
  } finally {
    await stopProgram(child);
  }
});

// WebKitGTK draws select boxes, check boxes and switches as GTK's own controls, on which the page's
// ring never showed; every control a Tab reaches must show it.
test('in the window each control the Tab key reaches shows the focus ring', async () => {
  const child = await launchStarted();
  try {
    const shot = join(outputDir, 'desktop-focus.png');
    await screenShowing(shot, 'set up your shop');
    assert.equal(ringPixels(shot), 0, 'a ring shows before any key is pressed');
    // The country step: two select boxes, two text boxes, two select boxes, a switch, two select boxes.
    const unringed = [];
    for (let stop = 1; stop <= 9; stop += 1) {
      press('Tab');
      const file = join(outputDir, `desktop-focus-${stop}.png`);
      const ringed = () => {
        screenshot(file);
        return ringPixels(file) >= 40;
      };
      await waitFor(ringed, 'a ring', { ms: 5000 }).catch(() => unringed.push(`stop ${stop} (${file})`));
    }
    assert.deepEqual(unringed, [], 'the focused control shows no ring');
  } finally {
    await stopProgram(child);
  }
});

// WebKit draws a clear button of its own in a search box, beside the page's.
test("in the window a search box with text shows one clear button, the page's", async () => {
  const child = await launchStarted();
  try {
    const shot = join(outputDir, 'desktop-search.png');
    await screenShowing(shot, 'set up your shop');
    // Country step to Currency code, whose Enter goes on; the shop's name; then the business
    // type, whose search box has the focus.
    press('Tab', 'Tab', 'Tab', 'Return');
    await screenShowing(shot, 'step 2 of');
    typeText('Ali Autos');
    press('Return');
    await screenShowing(shot, 'step 3 of');
    typeText('oil');
    // Inside the ring: the page's button sits in the last 40 pixels, drawn once the typed text is
    // in; from there back to well past the typed word nothing is drawn.
    let box, right, middle;
    const clearButtonShown = () => {
      screenshot(shot);
      box = ringBox(shot);
      right = box.x + box.w - 4;
      middle = { y: box.y + 8, h: box.h - 16 };
      return darkPixels(shot, { x: right - 36, w: 36, ...middle }) > 10;
    };
    await waitFor(clearButtonShown, "the page's clear button");
    assert.equal(darkPixels(shot, { x: right - 120, w: 82, ...middle }), 0, 'a second clear button shows beside the page\'s');
    // And the button there is the page's: the next Tab stop, ringed at the box's end.
    press('Tab');
    let button;
    await waitFor(() => {
      screenshot(shot);
      button = ringBox(shot);
      return button.x !== box.x || button.w !== box.w;
    }, 'the focus ring to leave the search box');
    assert.ok(button.w < 50 && button.x > right - 50 && button.x + button.w < right + 12, `the next stop is not the clear button: ${JSON.stringify(button)}`);
    assert.ok(button.y > box.y && button.y + button.h < box.y + box.h, `the next stop is not the clear button: ${JSON.stringify(button)}`);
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
  assert.match(logText(), /automatic backup \(app close\)/);
});

// The sizes of the visible windows titled "Tandoma" (or found by `search`) on the screen.
function windowsShown(...search) {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', ...(search.length ? search : ['--name', '^Tandoma$'])], {
    env: env(),
    encoding: 'utf8',
  });
  return found.stdout
    .split('\n')
    .filter(Boolean)
    .map((id) => {
      const geometry = spawnSync('xdotool', ['getwindowgeometry', id], { env: env(), encoding: 'utf8' }).stdout;
      const size = geometry.match(/Geometry: (\d+)x(\d+)/);
      return size ? { id, width: Number(size[1]), height: Number(size[2]) } : { id, width: 0, height: 0 };
    });
}

test('a launch while the window closes waits for it, then opens its own window', async () => {
  const first = await launchStarted();
  const firstExit = exited(first);
  let firstEnded = 0;
  firstExit.then(() => (firstEnded = Date.now()));
  // A shop of some size, so that the close's copy and its check take a while.
  execFileSync('sqlite3', [
    join(home, 'data', 'pk.tandoma.app', 'tdm.db'),
    '.timeout 10000',
    'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) ' +
      'INSERT INTO customers (uuid, kind, name, created_at, updated_at) ' +
      "SELECT lower(hex(randomblob(16))), 'individual', 'Customer ' || hex(randomblob(120)), " +
      "'2026-10-09T08:15:00.000Z', '2026-10-09T08:15:00.000Z' FROM n",
  ]);
  const before = logText().length;
  first.kill('SIGTERM');
  await waitFor(() => logText().slice(before).includes('closing: backup on close'), 'the window to close', { ms: 30_000 });

  const second = launch([], ['ignore', 'pipe', 'ignore']);
  let said = '';
  let toldWaiting = 0;
  second.stdout.on('data', (c) => {
    said += c;
    if (!toldWaiting && said.includes('Finishing the last backup...')) toldWaiting = Date.now();
  });
  // While it waits, the launch says so in a small window of its own (the old window is gone).
  let noticeShown = false;
  while (!firstEnded) {
    noticeShown ||= windowsShown().some((w) => w.width > 0 && w.width < 1280);
    await pause(50);
  }
  assert.equal(await firstExit, 0);
  const windowShown = await waitFor(() => windowsShown().some((w) => w.width >= 1280) && Date.now(), 'the window', {
    ms: 90_000,
    every: 20,
  }).catch(() => 0);
  try {
    assert.match(said, /Finishing the last backup\.\.\./);
    assert.doesNotMatch(said, /already running/);
    // On a busy machine the new copy can come up only as the old one ends; a wait of seconds,
    // which a user would otherwise sit through with nothing on the screen, shows the notice.
    const waited = firstEnded - toldWaiting;
    assert.ok(noticeShown || waited < 3000, `no notice was shown while the launch waited ${waited} ms`);
    assert.ok(windowShown, 'the second launch shows no window');
    assert.equal(second.exitCode, null, 'the second copy runs its window');
    // The figure for the record (benches time budgets, not this test).
    console.log(`relaunch during a close: the window showed ${windowShown - firstEnded} ms after the old process ended`);
  } finally {
    await stopProgram(second);
  }
});

// Ctrl+C in the terminal that started the window, and that terminal closed, used to end the
// program at once; and a second signal while it closed cut its backup short. The shop is the large
// one of the test above, so that the close takes a while.
test('Ctrl+C and a closed terminal close the window as its close does, and signals while it closes are ignored', async () => {
  for (const first of ['SIGINT', 'SIGHUP']) {
    const child = await launchStarted();
    const ended = exited(child);
    const before = logText().length;
    child.kill(first);
    for (const end = Date.now() + 60_000; !logText().slice(before).includes('closing: backup on close'); await pause(2)) {
      assert.ok(Date.now() < end, `the window did not close on ${first}`);
    }
    for (const later of ['SIGINT', 'SIGTERM', 'SIGHUP']) assert.ok(child.kill(later));
    assert.equal(await ended, 0, `the close after ${first} did not end as usual`);
    const said = logText().slice(before);
    assert.match(said, new RegExp(`${first}: closing`));
    assert.match(said, /automatic backup \(app close\)/);
    assert.equal(said.split(' ignored: the program is closing').length - 1, 3);
  }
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

/** A picture of the screen in `file`, enlarged `scale` times for the reader; answers the file to read. */
function screenPicture(file, scale = 1) {
  screenshot(file);
  if (scale === 1) return file;
  const enlarged = file.replace(/\.png$/, '-enlarged.png');
  execFileSync('convert', [file, '-resize', `${scale * 100}%`, enlarged]);
  return enlarged;
}

/**
 * The reader's boxes of the words on the screen: [level, page, block, paragraph, line, word, left,
 * top, width, height, confidence, text], in screen pixels whatever the `scale` it was read at.
 */
function wordsOnScreen({ scale = 1 } = {}) {
  const read = screenPicture(join(outputDir, 'desktop-find.png'), scale);
  const tsv = execFileSync('tesseract', [read, 'stdout', 'tsv'], {
    encoding: 'utf8',
    stdio: ['ignore', 'pipe', 'ignore'],
    env: { ...process.env, OMP_THREAD_LIMIT: '1' },
  });
  return tsv
    .split('\n')
    .slice(1)
    .map((line) => line.split('\t'))
    .filter((cells) => cells.length === 12 && cells[11].trim() !== '')
    .map((cells) => [...cells.slice(0, 6), ...cells.slice(6, 10).map((n) => String(Math.round(n / scale))), ...cells.slice(10)]);
}

const middleOf = (box) => +box[7] + +box[9] / 2;

/**
 * Where `words` first stand on the screen, or null: the reader's boxes of the words on one line.
 * With `rowOf`, only on the level of a word starting so (a table row's button beside its name),
 * and null while no such word shows.
 */
function findOnScreen(words, { rowOf = null, scale = 1 } = {}) {
  const boxes = wordsOnScreen({ scale });
  // The reader may take a word in capitals for a word in small letters ("POS" as "Pos"), and see
  // a stroke after a word where there is none ("POS’").
  const bare = (word) => word.replace(/[….’']+$/, '').toLowerCase();
  const wanted = words.split(' ').map(bare);
  const row = rowOf && boxes.find((b) => b[11].startsWith(rowOf));
  if (rowOf && !row) return null;
  let found = null;
  for (let i = 0; i + wanted.length <= boxes.length && !found; i++) {
    const run = boxes.slice(i, i + wanted.length);
    const sameLine = run.every((b) => b.slice(1, 5).join() === run[0].slice(1, 5).join());
    if (!sameLine || !run.every((b, k) => bare(b[11]) === wanted[k])) continue;
    if (row && Math.abs(middleOf(run[0]) - middleOf(row)) > +row[9]) continue;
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
async function clickOnScreen(words, { ms = 60_000, rowOf = null, scale = 1 } = {}) {
  const at = await waitFor(
    () => findOnScreen(words, { rowOf, scale }),
    () => `the window never showed "${words}"; it shows: ${readPicture(join(outputDir, 'desktop-find.png'))}`,
    { ms, every: 500 },
  );
  xdotool('mousemove', String(at.x), String(at.y), 'click', '1');
}

/** Reads the screen (at `scale`) until one reading matches `pattern`, or every one of a list of patterns. */
async function screenShows(pattern, what, { ms = 60_000, scale = 1 } = {}) {
  let text = '';
  const picture = join(outputDir, 'desktop-read.png');
  const read = () => {
    text = readPicture(screenPicture(picture, scale));
    return [pattern].flat().every((p) => p.test(text)) && text;
  };
  // The last picture is kept under a name of its own: the next wait writes over desktop-read.png.
  const unread = () => {
    const kept = join(outputDir, `desktop-unread-${what.replace(/[^a-z0-9]+/gi, '-')}.png`);
    copyFileSync(picture, kept);
    return `the window never showed ${what} (${kept}); it shows: ${text}\nthe program's log ends: ${logText().slice(-3000)}`;
  };
  return waitFor(read, unread, { ms, every: 500 });
}

test('a restore through the page never leaves the screen blank, and restarts the window on the restored shop', async () => {
  // The shop, its backup and a product added after it, made in browser mode on the window's folders.
  const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
  // A shop of its own, not the one the relaunch test grew to 100,000 customers.
  rmSync(join(home, 'data'), { recursive: true, force: true });
  const shop = await openNewShop({ shopName: 'Ali Lube', industry: 'oil_change', owner, home });
  const dataDir = join(home, 'data', 'pk.tandoma.app');
  let backup;
  try {
    // No automatic copy beside the one made here: the backups list then holds it alone.
    await shop.invokes.must('save_backup_settings', { input: { autoBackupEnabled: false, backupFolder: '' } });
    // A backup of 300 MB, so that the restarted program's check of it lasts a while.
    execFileSync('sqlite3', [
      join(dataDir, 'tdm.db'),
      '.timeout 10000',
      'WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) ' +
        'INSERT INTO customers (uuid, kind, name, created_at, updated_at) ' +
        "SELECT lower(hex(randomblob(16))), 'individual', 'Customer ' || i || ' ' || hex(zeroblob(500000)), " +
        "'2026-10-09T08:15:00.000Z', '2026-10-09T08:15:00.000Z' FROM n",
    ]);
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
    await signInByPin(owner);
    await clickOnScreen('Settings');
    await clickOnScreen('Backup');
    // The backup's own row: the button that opens a file says "Restore" too, and shows before
    // the list has come.
    await clickOnScreen('Restore…', { rowOf: 'tdm-' });
    await screenShows(readsAs('Type RESTORE to confirm', 'i'), 'the restore dialog');
    xdotool('type', '--delay', '100', 'RESTORE');
    // From "Restore" to the sign-in one of the program's windows is always on the screen, on a
    // machine as busy as it gets: the old one with the dialog's busy text through the close and
    // the new program's launch, then the new program's notice while it checks and applies the
    // backup, over its window until the page has drawn. A blank screen is a picture of one colour:
    // no window, or an empty one over the whole screen.
    const unload = loadHalfTheProcessors();
    const stopSampling = sampleScreen(display, join(outputDir, 'desktop-restoring-blank'));
    let samples = [];
    xdotool('key', 'Return');
    // The program logs when its notice stands drawn and before it takes it down: the notice is
    // looked at in between, with the program held still.
    const started = '[tdm_lib::commands::system][INFO] user interface started';
    const noticeUp = 'waiting notice on the screen: Restoring';
    const noticeDown = 'waiting notice taken down';
    const said = () => logText().slice(before);
    const shot = join(outputDir, 'desktop-restoring.png');
    let pictured = false;
    let noticeFrom = 0;
    let text = '';
    try {
      // Beside the other tests on a busy machine the close, the check of the backup and the start
      // each take many times their usual length.
      for (const end = Date.now() + 300_000; !said().includes(started); await pause(10)) {
        assert.ok(Date.now() < end, `the restarted program never started its page; the log says: ${said()}`);
        noticeFrom ||= said().includes(noticeUp) && Date.now();
        if (noticeFrom && !pictured) {
          child.kill('SIGSTOP');
          try {
            assert.ok(!said().includes(noticeDown), `the notice was taken down before it could be looked at: ${said()}`);
            const notice = windowsShown().find((w) => w.width > 0 && w.width < 1280);
            assert.ok(notice, `the program says its notice stands, but the screen shows ${JSON.stringify(windowsShown())}`);
            // The notice's own picture: on the whole, mostly empty screen its few words are not read.
            execFileSync('import', ['-display', display, '-window', notice.id, shot]);
            pictured = true;
          } finally {
            child.kill('SIGCONT');
          }
        }
      }
      text = await screenShows(readsAs('Enter PIN for Imran Khan', 'i'), 'the sign-in after the restart', { ms: 300_000 });
    } finally {
      samples = await stopSampling();
      unload();
    }
    const log = said();
    const at = (line) => log.indexOf(line);
    assert.ok(at(noticeUp) >= 0, `the restarted program showed no notice while it applied the backup: ${log}`);
    assert.match(readPicture(shot), readsAs('Restoring', 'i'));
    // Drawn before the backup's check began, taken down once the restored shop's page had drawn.
    assert.ok(at('restored database from') >= 0, 'the restart applied the backup');
    assert.ok(at('restarting') < at(noticeUp) && at(noticeUp) < at('opening database at'), log);
    assert.ok(at('restored database from') < at(noticeDown), log);
    const t0 = samples[0].at;
    const blank = samples.filter((s) => s.uniform).map((s) => `${new Date(s.at).toISOString()}${s.file ? ` (${s.file})` : ''}`);
    assert.deepEqual(blank, [], `the screen was blank in ${blank.length} of ${samples.length} pictures; the log says: ${log}`);
    assert.deepEqual(samples.filter((s) => s.error), [], 'a picture of the screen failed');
    assert.doesNotMatch(text, /went wrong/i);
    assert.equal(child.exitCode, null, 'the program runs on');
    const widest = Math.max(...samples.slice(1).map((s, i) => s.at - samples[i].at));
    console.log(`restore's restart under load: ${samples.length} pictures over ${samples.at(-1).at - t0} ms, at most ${widest} ms apart, none blank`);
  } finally {
    await stopProgram(child);
  }
  assert.equal(gearOil(), '0', 'the product added after the backup is gone');
});

// A button standing for a hidden file box, a focused table row and a bill in a scrolling list: in
// the window each showed no ring, or a ring cut off at the list's edge.
test('in the window the focus ring shows whole on the logo button, an invoice row and a held bill', async () => {
  const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
  rmSync(join(home, 'data'), { recursive: true, force: true });
  let child = await launchStarted();
  try {
    const shot = join(outputDir, 'desktop-ring-logo.png');
    await screenShowing(shot, 'set up your shop');
    press('Tab', 'Tab', 'Tab', 'Return');
    await screenShowing(shot, 'step 2 of');
    // From the shop's name on through the shop's fields: the logo button comes after them.
    assertRingWhole(await moveRingTo('Choose logo', 'desktop-ring-logo'), 'Choose logo');
  } finally {
    await stopProgram(child);
  }

  await shopWithABill(owner, ['Bill of Aslam', 'Bill of Bilal']);

  child = await launchStarted();
  try {
    await signInByPin(owner);

    // Invoices: the key after "Show deleted" lands on the first bill's row.
    await clickOnScreen('Invoices');
    await clickOnScreen('Show deleted');
    const row = join(outputDir, 'desktop-ring-invoice-row.png');
    assert.ok((await tabToNextRing(row)) >= 40, `the focused invoice row shows no ring (${row})`);
    assert.ok(ringBox(row).w > 600, `the ring is not around the row: ${JSON.stringify(ringBox(row))} (${row})`);
    assertRingWhole(row, 'the invoice row');

    // The held bills: the first takes the focus as the list opens, Tab goes on to the second.
    await clickOnScreen('POS');
    await clickOnScreen('Held bills');
    // Twice the size: at the screen's own, one reading on a busy machine lost the list's first bill
    // and the start of its line of help, and every reading of that still screen was the same.
    await screenShows([readsAs('Choose one to carry on', 'i'), readsAs('Bill of Bilal', 'i')], 'the held bills', { scale: 2 });
    const bill = join(outputDir, 'desktop-ring-held-bill.png');
    assert.ok((await tabToNextRing(bill)) >= 40, `the focused held bill shows no ring (${bill})`);
    assert.match(wordsInRing(bill), readsAs('Bill of Bilal', 'i'));
    assertRingWhole(bill, 'the held bill');
  } finally {
    await stopProgram(child);
  }
});

const blankCustomer = {
  kind: 'individual', name: '', companyName: '', phone: '', phone2: '', email: '', address: '', area: '', city: '',
  cnic: '', ntn: '', gstNumber: '', salesPersonId: null, discountKind: 'none', maxDiscountValue: 0, creditLimitPaisa: null, notes: '', isActive: true,
};

/**
 * A shop with one bill, the bills `held` on hold and the `customers` named, made in browser mode on
 * the window's folders, and a home folder of its own for the window (with a Documents folder), so
 * that what its dialogs save lands there.
 */
async function shopWithABill(owner, held = [], customers = []) {
  rmSync(join(home, 'data'), { recursive: true, force: true });
  const ownHome = join(home, 'home');
  rmSync(ownHome, { recursive: true, force: true });
  mkdirSync(join(ownHome, 'Documents'), { recursive: true });
  const shop = await openNewShop({ shopName: 'Ali Store', industry: 'general_store', owner, home });
  try {
    const settings = await shop.invokes.must('invoice_settings');
    await shop.invokes.must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
    const oil = await shop.invokes.must('save_product', {
      id: null,
      input: { data: stockProduct({ name: 'Cooking oil 5L', code: 'CO5', retailPricePaisa: 250_000 }), image: { kind: 'keep' } },
    });
    await shop.invokes.must('save_invoice', { draft: cashSale(oil.variantId, 250_000) });
    for (const label of held) await shop.invokes.must('hold_bill', { label, payload: '{}' });
    for (const name of customers) await shop.invokes.must('save_customer', { id: null, input: { ...blankCustomer, name } });
  } finally {
    await shop.browser.close();
    await shop.app.stop();
  }
  return ownHome;
}

/** Signs the owner in by the PIN, as the window starts at the sign-in. */
async function signInByPin(owner) {
  await screenShows(readsAs(`Enter PIN for ${owner.name}`, 'i'), 'the sign-in');
  xdotool('mousemove', '683', '20');
  xdotool('type', '--delay', '100', owner.pin);
}

/** Presses `key` until the focus ring encloses `words` (at most `stops` presses); answers its picture. */
async function moveRingTo(words, name, { key = 'Tab', stops = 12 } = {}) {
  for (let stop = 1; stop <= stops; stop += 1) {
    const file = join(outputDir, `${name}-${stop}.png`);
    if ((await tabToNextRing(file, key)) >= 40 && readsAs(words, 'i').test(wordsInRing(file))) return file;
  }
  assert.fail(`no stop shows the ring around "${words}" (${join(outputDir, `${name}-N.png`)})`);
}

/** Waits until the focus ring encloses `words` again (at most half a minute), drawn whole. */
async function ringReturnsTo(words, file) {
  let read = '';
  for (const end = Date.now() + 30_000; !readsAs(words, 'i').test(read); await pause(250)) {
    if (Date.now() > end) assert.fail(`the ring does not enclose "${words}" again; it encloses: ${read || '(nothing)'} (${file})`);
    screenshot(file);
    read = ringPixels(file) >= 40 ? wordsInRing(file) : '';
  }
  assertRingWhole(file, words);
}

/** The id of the program's visible window besides the main one (a GTK dialog), once it shows. */
async function dialogWindow() {
  let dialog;
  await waitFor(() => (dialog = windowsShown('--class', '^tandoma$').find((w) => w.width > 0 && w.width < 1280)), "the program's dialog");
  return dialog.id;
}

// Disabled while its work ran, a button dropped the focus: no ring showed for a dozen Tabs after
// "Back up now", and an export's save dialog gave the focus back to nothing.
test('in the window a button that waits keeps the focus with its ring: Back up now, and Excel after its dialog', async () => {
  const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
  const ownHome = await shopWithABill(owner);
  const child = await launchStarted({ HOME: ownHome });
  try {
    await signInByPin(owner);
    await clickOnScreen('Settings');
    await clickOnScreen('Backup');
    await moveRingTo('Back up now', 'desktop-wait-backup');
    press('Return');
    await screenShows(readsAs('Backup saved', 'i'), 'the backup saved');
    await ringReturnsTo('Back up now', join(outputDir, 'desktop-wait-backup-after.png'));

    // The report's filters and before them its dates follow the export buttons: back from the
    // first filter (its list closed again) the keys reach "Excel".
    await clickOnScreen('Reports');
    await clickOnScreen('All customers');
    press('Escape');
    await moveRingTo('Excel', 'desktop-wait-excel', { key: 'shift+Tab', stops: 8 });
    press('Return');
    // The save dialog, in the documents folder with the file's name ready: Enter saves there.
    xdotool('windowfocus', '--sync', await dialogWindow());
    press('Return');
    const documents = join(ownHome, 'Documents');
    await waitFor(() => readdirSync(documents).some((f) => f.endsWith('.xlsx')), 'the Excel file in Documents', { ms: 60_000 });
    await ringReturnsTo('Excel', join(outputDir, 'desktop-wait-excel-after.png'));
  } finally {
    await stopProgram(child);
  }
});

// The logo's chooser opened at "Recent", and "Print to File" proposed the folder the program was
// started from: both open in Documents, as the program's own file dialogs do.
test("in the window a file box's chooser and the print dialog's file start in Documents", async () => {
  const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
  const ownHome = await shopWithABill(owner);
  const onePixelPng = 'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=';
  writeFileSync(join(ownHome, 'Documents', 'shop-logo.png'), Buffer.from(onePixelPng, 'base64'));
  const child = await launchStarted({ HOME: ownHome });
  try {
    await signInByPin(owner);
    // The shop's tab, from its tagline on: the logo's button comes after the shop's fields.
    await clickOnScreen('Settings');
    await clickOnScreen('Tagline');
    await moveRingTo('Choose logo', 'desktop-picker-logo');
    press('space');
    const chooser = await dialogWindow();
    await screenShows(readsAs('shop-logo.png', 'i'), 'the logo chooser listing Documents');
    screenshot(join(outputDir, 'desktop-logo-chooser.png'));
    xdotool('windowfocus', '--sync', chooser);
    press('Escape');

    await clickOnScreen('Reports');
    await clickOnScreen('Print');
    const printDialog = await dialogWindow();
    await clickOnScreen('Print to File');
    const text = await screenShows(readsAs('Documents', 'i'), "the print dialog's folder");
    screenshot(join(outputDir, 'desktop-print-dialog-file.png'));
    assert.match(text, readsAs('print-1-a4', 'i'), 'the proposed file name');
    xdotool('windowfocus', '--sync', printDialog);
    press('Escape');
  } finally {
    await stopProgram(child);
  }
});

// The PIN boxes sent the focus from any later box back to the first empty one, so with an empty
// PIN the Tab key never left the first box.
test('in the window Tab from the empty PIN boxes reaches the link under them', async () => {
  const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
  await shopWithABill(owner);
  const child = await launchStarted();
  try {
    await screenShows(readsAs(`Enter PIN for ${owner.name}`, 'i'), 'the sign-in');
    const file = join(outputDir, 'desktop-pin-tab.png');
    assert.ok((await tabToNextRing(file)) >= 40, `no stop shows the ring after the PIN boxes (${file})`);
    assert.match(wordsInRing(file), readsAs('Forgot PIN or password', 'i'), `the stop after the PIN boxes (${file})`);
  } finally {
    await stopProgram(child);
  }
});

// A dialog runs a loop of its own, and GTK refuses to close a window while a dialog over it holds
// the input: SIGTERM with the logo's chooser open left the window on the screen for good, ignored
// every later signal and wrote no backup on close.
test('in the window a signal closes the program while a file chooser, the save dialog or the print dialog stands', async () => {
  const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
  const ownHome = await shopWithABill(owner);
  const dialogs = {
    "the logo's chooser": async () => {
      await clickOnScreen('Settings');
      await clickOnScreen('Tagline');
      await moveRingTo('Choose logo', 'desktop-signal-logo');
      press('space');
    },
    "an export's save dialog": async () => {
      await clickOnScreen('Reports');
      await clickOnScreen('All customers');
      press('Escape');
      await clickOnScreen('Excel');
    },
    'the print dialog': async () => {
      await clickOnScreen('Reports');
      await clickOnScreen('Print');
    },
  };
  for (const [dialog, open] of Object.entries(dialogs)) {
    const child = await launchStarted({ HOME: ownHome });
    const ended = exited(child);
    try {
      await signInByPin(owner);
      await open();
      await dialogWindow();
      const before = logText().length;
      child.kill('SIGTERM');
      // A close of this small shop takes a second or two; a window that stays, for ever.
      const code = await Promise.race([ended, pause(60_000).then(() => 'still running a minute later')]);
      const said = logText().slice(before);
      assert.equal(code, 0, `SIGTERM with ${dialog} open; the log says: ${said}`);
      assert.match(said, /SIGTERM: closing/);
      assert.match(said, /automatic backup \(app close\)/);
    } finally {
      await stopProgram(child);
    }
  }
});

// The counter read at twice its size: at its own the reader now and then misses the menu's "POS"
// (a short word in capitals on the dark row) or the whole totals' column, and it misses it in every
// picture of a screen that stands still.
const enlarged = { scale: 2 };

// The bill lived in the counter's own state: a visit to another screen, to add the customer's GST
// number say, came back to an empty counter.
test('in the window a bill in progress is still on the counter after a visit to another screen', async () => {
  const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
  await shopWithABill(owner, [], ['Aslam Traders']);
  const child = await launchStarted();
  try {
    await signInByPin(owner);
    await openCounter();
    // The customer by the picker's keys: their balance shows once the picker has closed on them.
    press('F2');
    await screenShows(readsAs('Registration, name or phone', 'i'), 'the customer picker', enlarged);
    typeText('Aslam');
    await screenShows(readsAs('Aslam Traders', 'i'), 'the customer found', enlarged);
    press('Return');
    await screenShows(readsAs('Previous balance', 'i'), 'the customer on the bill', enlarged);
    // Two of the item by its code, Rs. 500 off the bill and the cash handed over.
    press('F3');
    typeText('2*CO5');
    press('Return');
    await screenShows(readsAs('Amount Rs. 5,000', 'i'), 'the line on the bill', enlarged);
    await clickOnScreen('Bill discount', enlarged);
    press('Down');
    await screenShows(readsAs('Bill discount Rs', 'i'), 'a discount in rupees', enlarged);
    press('Tab');
    typeText('500');
    await screenShows(readsAs('Discount Rs. -500', 'i'), 'the discount on the bill', enlarged);
    press('F4');
    typeText('6000');
    // The change, Rs. 1,500, is read with a comma for the stop at times.
    const bill = ['Aslam Traders', 'Cooking oil 5L', 'Amount Rs. 5,000', 'Discount Rs. -500', 'Total Rs. 4,500', '1,500'].map((words) =>
      readsAs(words, 'i'),
    );
    await screenShows(bill, 'the whole bill', enlarged);

    await clickOnScreen('Customers', enlarged);
    await screenShows(readsAs('Owe money', 'i'), 'the customers', enlarged);
    await openCounter();
    await screenShows(bill, 'the same bill back on the counter', enlarged);
  } finally {
    await stopProgram(child);
  }
});

/** Opens the counter by its entry in the menu row. */
async function openCounter() {
  await clickOnScreen('POS', enlarged);
  await screenShows(readsAs('Scan a barcode or type', 'i'), "the counter's item box", enlarged);
}
