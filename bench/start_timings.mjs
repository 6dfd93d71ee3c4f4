// The program's start as the user waits for it, measured from outside: `tandoma --browser` is
// launched on a copy of a shop, and the page's own calls are made over HTTP (the launch address
// for its cookie, then app_status, login with the admin's PIN and the home screen's dashboard).
// Each run gives the time from the launch to the dashboard's answer (home), the program's CPU time
// until then (all its threads, those that had already ended included) and the time to the sign-in
// screen's app_status. Then the program is ended as Ctrl+C ends it, or, with --unclean, the run
// ends with kill -9 while sales are being saved (as a power cut ends it), so the next run is a
// start after an unclean end.
//
// Run from the repository root once the program is built, on a shop the benches keep
// (bench/support/kept_shop.h: $TDM_SCALE_SHOPS/1GB is shop A, .../1M shop B):
//   node bench/start_timings.mjs --shop=/work/scale-shops/1GB [--runs=5] [--cpus=0,1] [--unclean]
// --cpus runs the program alone on those processors (taskset); the script itself stays off them.
// TDM_PROGRAM names another build's program. The copy's first start, which brings it to this
// build's schema, is not counted; the machine's load is printed beside each run.
import { rmSync } from 'node:fs';
import { loadavg } from 'node:os';
import { copiedShop, cpuSeconds, exited, launch, option, pageOf, signInToHome, spread } from './support/http_program.mjs';

const shop = option('shop', null);
const RUNS = Number(option('runs', 5));
const CPUS = option('cpus', null);
const UNCLEAN = process.argv.includes('--unclean');
if (!shop) throw new Error('--shop=DIR: the data folder of a shop (holding tdm.db)');

/** A cash sale of the first line a search for "oil" lists, to save again and again. */
async function saleDraft(invoke) {
  const found = await invoke('search_products', { filter: { q: 'oil', includeInactive: false, lowStock: false, quickSale: false } });
  const line = { kind: 'product', variantId: found.rows[0].variantId, qtyMilli: 1000, unitPricePaisa: 0, lineDiscountPaisa: 0 };
  return {
    layout: 'retail', walkinName: '', walkinPhone: '', gstInvoice: false, gstInvoiceNo: '', lines: [line],
    invoiceDiscountKind: 'percent', invoiceDiscountValue: 0, serviceChargesPaisa: 0, shippingPaisa: 0, payments: [],
    payInFull: true, collectPreviousPaisa: 0, serviceMen: [], additionalText: '', notes: '',
  };
}

/** One start, timed to the home screen; then ended cleanly, or killed during trade with `unclean`. */
async function timedStart(home, unclean) {
  const load = loadavg()[0];
  const started = performance.now();
  const { child, launchUrl } = await launch(home, CPUS);
  const invoke = await pageOf(launchUrl);
  let statusSeconds = 0;
  await signInToHome(invoke, () => {
    statusSeconds = (performance.now() - started) / 1000;
  });
  const homeSeconds = (performance.now() - started) / 1000;
  const cpu = cpuSeconds(child.pid); // taskset runs the program in its own place, under the same pid
  const ended = exited(child);
  if (unclean) {
    const draft = { draft: await saleDraft(invoke) };
    const sales = [];
    for (let i = 0; i < 20; i += 1) sales.push(invoke('save_invoice', draft).catch(() => null));
    await Promise.race(sales);
    child.kill('SIGKILL');
  } else {
    child.kill('SIGTERM');
  }
  await ended;
  return { homeSeconds, statusSeconds, cpu, load };
}

async function main() {
  const home = copiedShop(shop);
  try {
    await timedStart(home, UNCLEAN); // brings the copy to this build's schema; not counted
    const runs = [];
    for (let run = 0; run < RUNS; run += 1) {
      const figures = await timedStart(home, UNCLEAN);
      runs.push(figures);
      console.log(`run ${run + 1}: home ${figures.homeSeconds.toFixed(2)} s, CPU ${figures.cpu.toFixed(2)} s, ` +
        `sign-in screen ${figures.statusSeconds.toFixed(2)} s, load ${figures.load.toFixed(2)}`);
    }
    console.log(`${UNCLEAN ? 'after an unclean end' : 'after a clean close'}, ${RUNS} runs${CPUS ? `, on cpus ${CPUS}` : ''}:`);
    console.log(`  launch to home: ${spread(runs.map((r) => r.homeSeconds))} s`);
    console.log(`  CPU until home: ${spread(runs.map((r) => r.cpu))} s`);
    console.log(`  launch to sign-in screen: ${spread(runs.map((r) => r.statusSeconds))} s`);
    console.log(`  load: ${spread(runs.map((r) => r.load))}`);
  } finally {
    rmSync(home, { recursive: true, force: true });
  }
}

await main();
