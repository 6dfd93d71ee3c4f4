// The desktop window under Xvfb: it starts and shows the page, a second launch hands over and
// exits, closing runs the exit hook, the page's policy holds inside the window, and every paper
// size prints on its own paper.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, rmSync, mkdirSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { exited, outputDir, program, stopProgram } from './support/app.js';

const display = ':' + (90 + Math.floor(Math.random() * 100));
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

before(async () => {
  home = mkdtempSync(join(tmpdir(), 'tdm-desktop-'));
  xvfb = spawn('Xvfb', [display, '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], { stdio: 'ignore' });
  await sleep(1000);
});

after(async () => {
  await Promise.all(copies.map(stopProgram));
  xvfb?.kill('SIGTERM');
  rmSync(home, { recursive: true, force: true });
});

test('the window starts, hands a second launch over, and runs the exit hook on close', async () => {
  const first = launch([], 'ignore');
  const firstExit = exited(first);
  await waitFor(() => logText().includes('[tdm_lib::commands::system][INFO] user interface started'), 'the page');
  await sleep(2000); // let the first frame reach the screen
  execFileSync('import', ['-display', display, '-window', 'root', join(outputDir, 'desktop-window.png')]);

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
