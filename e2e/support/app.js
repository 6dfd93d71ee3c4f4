// Starts the program in browser mode on a fresh data folder and drives Debian's Chromium at it.
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { chromium } from 'playwright-core';

const root = resolve(import.meta.dirname, '..', '..');
export const outputDir = join(root, 'test-output', 'e2e');
mkdirSync(outputDir, { recursive: true });

// TDM_PROGRAM points the tests at a program built in another build folder.
const program = process.env.TDM_PROGRAM ?? join(root, 'build', 'tandoma');

// The program with an empty data folder; resolves once it prints its launch address.
export async function startApp() {
  const home = mkdtempSync(join(tmpdir(), 'tdm-e2e-'));
  const child = spawn(program, ['--browser'], {
    env: { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_STATE_HOME: join(home, 'state') },
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  const launchUrl = await new Promise((resolveUrl, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error('no launch address: ' + seen)), 15000);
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
  return {
    launchUrl,
    origin: new URL(launchUrl).origin,
    home,
    async stop() {
      child.kill('SIGTERM');
      rmSync(home, { recursive: true, force: true });
    },
  };
}

export async function startBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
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
}
