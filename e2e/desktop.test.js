// The desktop window under Xvfb: it shows the first-run page with its styles, as the browser does;
// a second launch hands over and exits, closing runs the exit hook, a launch during a close waits
// for it and then opens, the page's policy holds inside the window, and every paper size prints on
// its own paper.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { exited, outputDir, program, startApp, startBrowser, stopProgram } from './support/app.js';
import { readPicture, readsAs } from './support/ocr.js';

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

// The sizes of the visible windows titled "Tandoma" on the screen.
function windowsShown() {
  const found = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Tandoma$'], {
    env: env(),
    encoding: 'utf8',
  });
  return found.stdout
    .split('\n')
    .filter(Boolean)
    .map((id) => {
      const geometry = spawnSync('xdotool', ['getwindowgeometry', id], { env: env(), encoding: 'utf8' }).stdout;
      const size = geometry.match(/Geometry: (\d+)x(\d+)/);
      return size ? { width: Number(size[1]), height: Number(size[2]) } : { width: 0, height: 0 };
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
  await waitFor(() => logText().slice(before).includes('closing: backup on close'), 'the window to close', 30000);

  const second = launch([], ['ignore', 'pipe', 'ignore']);
  let said = '';
  second.stdout.on('data', (c) => (said += c));
  // While it waits, the launch says so in a small window of its own (the old window is gone).
  let noticeShown = false;
  while (!firstEnded) {
    noticeShown ||= windowsShown().some((w) => w.width > 0 && w.width < 1280);
    await sleep(50);
  }
  assert.equal(await firstExit, 0);
  let windowShown = 0;
  for (const end = Date.now() + 90_000; !windowShown && Date.now() < end; await sleep(20)) {
    if (windowsShown().some((w) => w.width >= 1280)) windowShown = Date.now();
  }
  try {
    assert.match(said, /Finishing the last backup\.\.\./);
    assert.doesNotMatch(said, /already running/);
    assert.ok(noticeShown, 'no notice was shown while the launch waited');
    assert.ok(windowShown, 'the second launch shows no window');
    assert.equal(second.exitCode, null, 'the second copy runs its window');
    // The figure for the record (benches time budgets, not this test).
    console.log(`relaunch during a close: the window showed ${windowShown - firstEnded} ms after the old process ended`);
  } finally {
    await stopProgram(second);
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
