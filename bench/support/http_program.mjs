// The real program in browser mode, driven over HTTP as its page drives it: shared by the scripts
// that time it from outside (start_timings.mjs, typed_search_timings.mjs).
import { spawn, execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

const root = resolve(import.meta.dirname, '..', '..');
/** The program timed: this build's, or the one TDM_PROGRAM names. */
export const program = process.env.TDM_PROGRAM ?? join(root, 'build', 'tandoma');

/** The value of --name=value among the script's arguments, else `fallback`. */
export const option = (name, fallback) =>
  process.argv.find((a) => a.startsWith(`--${name}=`))?.split('=')[1] ?? fallback;

const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));

/** User and system CPU seconds of the process so far, all its threads. */
export function cpuSeconds(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(fields[11]) + Number(fields[12])) / ticksPerSecond;
}

/** A copy of the shop's data folder in a new home of its own; answers the home. */
export function copiedShop(shop) {
  const home = mkdtempSync(join(tmpdir(), 'tdm-timings-'));
  mkdirSync(join(home, 'data'), { recursive: true });
  cpSync(shop, join(home, 'data', 'pk.tandoma.app'), { recursive: true });
  return home;
}

/**
 * The program on the data folder under `home`, alone on the processors `cpus` when given
 * (taskset); resolves with it and its launch address.
 */
export function launch(home, cpus) {
  const args = ['--browser'];
  const [command, argv] = cpus ? ['taskset', ['-c', cpus, program, ...args]] : [program, args];
  const child = spawn(command, argv, {
    env: { ...process.env, XDG_DATA_HOME: join(home, 'data'), XDG_STATE_HOME: join(home, 'state'), DISPLAY: '', WAYLAND_DISPLAY: '' },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  return new Promise((done, failed) => {
    let seen = '';
    child.on('exit', (code) => failed(new Error(`the program ended with ${code} before serving`)));
    child.stdout.on('data', (chunk) => {
      seen += chunk;
      const match = seen.match(/http:\/\/127\.0\.0\.1:\d+\/launch\?code=[0-9a-f]+/);
      if (match) done({ child, launchUrl: match[0] });
    });
  });
}

/** The page's calls: the launch address's cookie, then each command through POST /invoke/<name>. */
export async function pageOf(launchUrl) {
  const origin = new URL(launchUrl).origin;
  const launched = await fetch(launchUrl, { redirect: 'manual' });
  const cookie = launched.headers.get('set-cookie').split(';')[0];
  return async (name, args = {}) => {
    const answer = await fetch(`${origin}/invoke/${name}`, {
      method: 'POST',
      headers: { Origin: origin, Cookie: cookie, 'Content-Type': 'application/json' },
      body: JSON.stringify(args),
    });
    const body = await answer.json();
    if (!('ok' in body)) throw new Error(`${name}: ${JSON.stringify(body)}`);
    return body.ok;
  };
}

/**
 * Signs in as the benches' shops' admin and opens the home screen, calling `onStatus` once the
 * sign-in screen's app_status has answered.
 */
export async function signInToHome(invoke, onStatus = () => {}) {
  const status = await invoke('app_status');
  onStatus();
  const admin = status.users.find((user) => user.username === 'bilal');
  await invoke('login', { userId: admin.id, secret: '1234' });
  await invoke('dashboard');
}

/** Resolves once the child has ended. */
export const exited = (child) =>
  child.exitCode !== null || child.signalCode !== null ? Promise.resolve() : new Promise((done) => child.once('exit', done));

/** "median M (min-max)" of the values, with two decimals. */
export const spread = (values, digits = 2) => {
  const sorted = [...values].sort((a, b) => a - b);
  const f = (v) => v.toFixed(digits);
  return `median ${f(sorted[Math.floor(sorted.length / 2)])} (${f(sorted[0])}-${f(sorted.at(-1))})`;
};
