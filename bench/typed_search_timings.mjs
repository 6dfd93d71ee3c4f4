// The counter's search as typed, measured from outside on the real program in browser mode, as
// BM_TypedSearch (bench/startup_bench.cpp) measures it inside the bench: each text of the table
// typed a key every 150 ms from its second letter (each search sent as the key's pause ends, or at
// once when the last answer came later), at three moments: right after the home screen (a launch
// for each text, so that every text meets the start's state), after the idle release (no command
// for the release's idle spell and the watcher's next check), and warm. Each run prints every
// text's slowest keystroke at each moment; the end gives, per moment, the median keystroke with its
// spread, the program's CPU time during a keystroke (in the kernel's 10 ms ticks) and how many
// keystrokes were over the 300 ms budget, and the machine's load.
//
// Run from the repository root once the program is built, on a shop the benches keep
// (bench/support/kept_shop.h: $TDM_SCALE_SHOPS/1M is shop B):
//   node bench/typed_search_timings.mjs --shop=/work/scale-shops/1M [--runs=3] [--cpus=0,1]
// --cpus runs the program alone on those processors (taskset); the script itself stays off them.
// TDM_PROGRAM names another build's program. The copy's first start is not counted.
import { rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { setTimeout as sleep } from 'node:timers/promises';
import { copiedShop, cpuSeconds, exited, launch, option, pageOf, signInToHome, spread } from './support/http_program.mjs';

const shop = option('shop', null);
const RUNS = Number(option('runs', 3));
const CPUS = option('cpus', null);
if (!shop) throw new Error('--shop=DIR: the data folder of a shop (holding tdm.db)');

// As kTypedTexts in bench/startup_bench.cpp.
const TEXTS = [
  ['short', 'sh'],
  ['spark_plug', 'spark plug'],
  ['tapal', 'tapal'],
  ['tapal_d', 'tapal d'],
  ['tapal_danedar', 'tapal danedar'],
  ['code', 'P100471'],
  ['barcode', '8900003729849'],
  ['urdu', '\u0686\u0627\u0626\u06D2'],
  ['nothing', 'qxzv'],
];
const KEY_PAUSE_MS = 150;
// The idle release's spell without commands, the idle watcher's interval and a second more
// (services/memory_release.h).
const IDLE_MS = (30 + 10 + 1) * 1000;
const MOMENTS = ['start', 'idle', 'warm'];

/** Types the text's keystrokes into the program `pid`; answers each one's wait and CPU time in ms. */
async function typed(invoke, pid, text) {
  const characters = Array.from(text);
  const keys = [];
  let nextKey = performance.now();
  for (let count = 2; count <= characters.length; count += 1) {
    await sleep(Math.max(0, nextKey - performance.now()));
    const cpuFrom = cpuSeconds(pid);
    const from = performance.now();
    const q = characters.slice(0, count).join('');
    await invoke('search_products', { filter: { q, includeInactive: false, lowStock: false, quickSale: false } });
    const to = performance.now();
    keys.push({ ms: to - from, cpuMs: (cpuSeconds(pid) - cpuFrom) * 1000 });
    nextKey = Math.max(from + KEY_PAUSE_MS, to);
  }
  return keys;
}

/** A launch signed in to its home screen, `work` done there, then ended as Ctrl+C ends it. */
async function atHome(home, work) {
  const { child, launchUrl } = await launch(home, CPUS);
  const ended = exited(child);
  try {
    const invoke = await pageOf(launchUrl);
    await signInToHome(invoke);
    await work(invoke, child.pid);
  } finally {
    child.kill('SIGTERM');
    await ended;
  }
}

async function main() {
  const home = copiedShop(shop);
  try {
    await atHome(home, async () => {}); // brings the copy to this build's schema; not counted
    const keys = Object.fromEntries(MOMENTS.map((moment) => [moment, []]));
    for (let run = 0; run < RUNS; run += 1) {
      const slowest = Object.fromEntries(MOMENTS.map((moment) => [moment, {}]));
      const note = (moment, name, typedKeys) => {
        keys[moment].push(...typedKeys);
        slowest[moment][name] = Math.max(...typedKeys.map((key) => key.ms));
      };
      const load = loadavg()[0];
      for (const [name, text] of TEXTS) {
        await atHome(home, async (invoke, pid) => note('start', name, await typed(invoke, pid, text)));
      }
      await atHome(home, async (invoke, pid) => {
        await sleep(IDLE_MS);
        for (const [name, text] of TEXTS) note('idle', name, await typed(invoke, pid, text));
        for (const [name, text] of TEXTS) note('warm', name, await typed(invoke, pid, text));
      });
      console.log(`run ${run + 1}, load ${load.toFixed(2)} at its start, slowest keystroke (ms):`);
      for (const moment of MOMENTS) {
        console.log(`  ${moment}: ${TEXTS.map(([name]) => `${name} ${slowest[moment][name].toFixed(0)}`).join(', ')}`);
      }
    }
    console.log(`${RUNS} runs${CPUS ? `, on cpus ${CPUS}` : ''}, load now ${loadavg()[0].toFixed(2)}:`);
    for (const moment of MOMENTS) {
      const waits = keys[moment].map((key) => key.ms);
      const cpu = keys[moment].map((key) => key.cpuMs);
      const over = waits.filter((ms) => ms > 300).length;
      console.log(
        `  ${moment}: keystroke ${spread(waits, 0)} ms, CPU ${spread(cpu, 0)} ms, ${over} of ${waits.length} over 300 ms`,
      );
    }
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

await main();
