// Starts the program in browser mode on a fresh data folder and drives Debian's Chromium at it.
import { spawn, spawnSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const root = resolve(import.meta.dirname, '..', '..');
export const outputDir = join(root, 'test-output', 'e2e');
mkdirSync(outputDir, { recursive: true });

// TDM_PROGRAM points the tests at a program built in another build folder.
export const program = process.env.TDM_PROGRAM ?? join(root, 'build', 'tandoma');

/** Resolves with the exit code once `child` has ended; at once when it has, or never started. */
export function exited(child) {
  if (child.pid === undefined || child.exitCode !== null || child.signalCode !== null) {
    return Promise.resolve(child.exitCode);
  }
  return new Promise((done) => child.once('exit', (code) => done(code)));
}

/**
 * Ends the program and waits until it has: it writes its data folder until the end (the backup on
 * close among others), so the folder may only go afterwards. Killed outright after 10 s.
 */
export async function stopProgram(child) {
  const ended = exited(child);
  child.kill('SIGTERM');
  const timer = setTimeout(() => child.kill('SIGKILL'), 10_000);
  await ended;
  clearTimeout(timer);
}

/**
 * The program with an empty data folder, or with the folders under `home` when given (which then
 * stay when it stops); resolves once it prints its launch address. `child` is its process.
 */
export async function startApp({ home: given } = {}) {
  const home = given ?? mkdtempSync(join(tmpdir(), 'tdm-e2e-'));
  const child = spawn(program, ['--browser'], {
    env: { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_STATE_HOME: join(home, 'state') },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const stop = async () => {
    await stopProgram(child);
    if (!given) rmSync(home, { recursive: true, force: true });
  };
  let launchUrl;
  try {
    launchUrl = await new Promise((resolveUrl, reject) => {
      let seen = '';
      // A guard against a program that never starts serving; a busy machine's start is slower.
      const timer = setTimeout(() => reject(new Error('no launch address: ' + seen)), 60_000);
      child.on('error', (e) => reject(new Error(`cannot start ${program}: ${e.message}`)));
      child.stdout.on('data', (chunk) => {
        seen += chunk;
        const match = seen.match(/http:\/\/127\.0\.0\.1:\d+\/launch\?code=[0-9a-f]+/);
        if (match) {
          clearTimeout(timer);
          resolveUrl(match[0]);
        }
      });
      child.on('exit', (code) => reject(new Error('program ended with ' + code)));
    });
  } catch (e) {
    await stop();
    throw e;
  }
  return { launchUrl, origin: new URL(launchUrl).origin, home, stop, child };
}

function isExecutable(file) {
  try {
    accessSync(file, constants.X_OK);
    return true;
  } catch {
    return false;
  }
}

/**
 * The Chromium to drive: $TDM_CHROMIUM when set, else the first of `chromium` and
 * `chromium-browser` on the PATH, else Debian's /usr/bin/chromium.
 */
export function findChromium() {
  const chosen = process.env.TDM_CHROMIUM;
  if (chosen) {
    if (!isExecutable(chosen)) throw new Error(`TDM_CHROMIUM=${chosen} is not an executable file`);
    return chosen;
  }
  const dirs = (process.env.PATH ?? '').split(delimiter).filter(Boolean);
  const candidates = ['chromium', 'chromium-browser'].flatMap((name) => dirs.map((dir) => join(dir, name)));
  const found = [...candidates, '/usr/bin/chromium'].find(isExecutable);
  if (!found) {
    throw new Error(
      'no Chromium found: install Debian\'s "chromium" package (scripts/bootstrap does), ' +
        'or set TDM_CHROMIUM to the browser\'s executable',
    );
  }
  return found;
}

// Chromium's processes started by this test process.
function chromiumChildren() {
  const listing = spawnSync('ps', ['--ppid', String(process.pid), '-o', 'pid=,comm='], { encoding: 'utf8' }).stdout ?? '';
  return listing
    .split('\n')
    .map((line) => line.trim().split(/\s+/))
    .filter(([pid, name]) => pid && name?.startsWith('chromium'))
    .map(([pid]) => Number(pid));
}

/**
 * Debian's Chromium, headless. Its browser process has been seen to stay after its pages had
 * closed when many browsers close at once, which would hold a test file forever: a close that has
 * not ended within a minute ends that process.
 */
export async function startBrowser() {
  const before = new Set(chromiumChildren());
  const browser = await chromium.launch({
    executablePath: findChromium(),
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
  const started = chromiumChildren().filter((pid) => !before.has(pid));
  const close = browser.close.bind(browser);
  browser.close = async (...args) => {
    let timer;
    const stalled = new Promise((done) => {
      timer = setTimeout(() => done('stalled'), 60_000);
    });
    const closing = close(...args);
    // A close that ends only once its process was killed must not fail the file afterwards.
    closing.catch(() => {});
    const outcome = await Promise.race([closing, stalled]);
    clearTimeout(timer);
    if (outcome !== 'stalled') return;
    console.error(`Chromium did not close within a minute; killing its processes ${started.join(', ')}`);
    for (const pid of started) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // Already gone.
      }
    }
  };
  return browser;
}
