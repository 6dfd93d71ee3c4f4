// The desktop window under Xvfb: it shows the first-run page with its styles, as the browser does;
// a second launch hands over and exits, closing runs the exit hook, the page's policy holds inside
// the window, and every paper size prints on its own paper.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { exited, outputDir, program, startApp, startBrowser, stopProgram } from './support/app.js';
import { readPicture, readsAs } from './support/ocr.js';
import { screenshot as shootScreen, startScreen } from './support/screen.js';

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
