// The desktop window prints what the browser prints: a shop is stocked in browser mode, where the
// way to each Print button is walked once at the window's size and noted as clicks and keys; the
// window then opens on the same data folder under Xvfb, printing to PDF files, and the same
// clicks and keys are given to it. The PDFs are read as the printer would get them: the invoice
// from its view, the same invoice on the 80 mm roll, and the job card from its dialog.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { outputDir, program, startApp, startBrowser, stopProgram } from './support/app.js';
import { readPicture, readsAs } from './support/ocr.js';
import { readPdf } from './support/pdf.js';
import { screenshot, startScreen } from './support/screen.js';
import { setUpShop } from './support/shop.js';
import { stockProduct } from './support/products.js';
import { addSanaWithCar, brakeJobCard, saleDraft } from './support/workshop.js';
import { Invokes } from './pages/invokes.js';

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
const SHOP = 'Ali Autos';

let home;
let xvfb;
let display;
let shell;
/** What was printed: the invoice and the job card. */
let invoiceNo;
let jobNo;
/** The way to the prints, as the browser walked it: clicks at points, typed text, keys. */
const steps = [];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(check, what, ms = 60_000) {
  for (const end = Date.now() + ms; Date.now() < end; await sleep(300)) {
    if (check()) return;
  }
  assert.fail('timed out waiting for ' + what);
}

function env() {
  return { ...process.env, DISPLAY: display, XDG_DATA_HOME: join(home, 'data'), XDG_STATE_HOME: join(home, 'state') };
}

/** The shop, its invoice and its job card, stocked through the bridge. */
async function stockShop(browser) {
  const { app, page } = await setUpShop(browser, { shopName: SHOP, industry: 'auto_workshop', owner, home });
  try {
    const invokes = new Invokes(page);
    const must = (name, args) => invokes.must(name, args);
    const pads = await must('save_product', {
      id: null, input: { data: stockProduct({ name: 'Brake pads', code: 'BP7', retailPricePaisa: 700_000 }), image: { kind: 'keep' } },
    });
    const { sana, car } = await addSanaWithCar(must);
    const settings = await must('invoice_settings');
    await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false, pageSize: 'a5' } });
    const sold = await must('save_invoice', { draft: saleDraft([[pads.variantId, 700_000, 2000]], { customerId: sana.id, vehicleId: car.id }) });
    invoiceNo = sold.invoice.invoiceNo;
    const job = await must('save_job_card', { id: null, input: brakeJobCard(sana, car, pads.variantId) });
    jobNo = job.jobNo;
  } finally {
    await page.context().close();
    await app.stop();
  }
}

/**
 * Walks from the first screen of a fresh start to each print in the browser, at the window's
 * size, noting every step for the window. Each step is done where the browser's pointer and keys
 * would do it, and waits for what the next step needs; `shows` is the text the window must show
 * before its next step.
 */
async function walkToThePrints(browser) {
  const app = await startApp({ home });
  try {
    const context = await browser.newContext({ timezoneId: 'Asia/Karachi', locale: 'en-US', viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    await page.goto(app.launchUrl);
    await page.evaluate(() => {
      window.print = () => {};
    });
    const click = async (locator, shows) => {
      const box = await locator.boundingBox();
      const at = [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
      await page.mouse.click(...at);
      steps.push({ click: at, shows });
    };
    const type = async (text, shows) => {
      await page.keyboard.type(text);
      steps.push({ type: text, shows });
    };
    const key = async (name, shows) => {
      await page.keyboard.press(name);
      steps.push({ key: name, shows });
    };

    await page.getByText(`Enter PIN for ${owner.name}`).or(page.getByTestId('user-tile')).first().waitFor();
    if (await page.getByTestId('user-tile').count()) {
      await click(page.getByTestId('user-tile').filter({ hasText: owner.name }), 'Enter PIN');
    }
    await type(owner.pin, 'Hello');
    const nav = page.getByTestId('main-nav');
    await nav.getByRole('link', { name: 'Invoices' }).waitFor();
    await click(nav.getByRole('link', { name: 'Invoices' }), invoiceNo);
    const row = page.getByTestId('invoice-row').filter({ hasText: invoiceNo });
    await row.waitFor();
    await click(row, 'Pick list');
    const view = page.getByRole('dialog', { name: `Invoice ${invoiceNo}` });
    await view.getByRole('button', { name: 'Receipt (80 mm)' }).waitFor();
    await click(view.getByRole('button', { name: 'Print', exact: true }), { pdf: 1 });
    await click(view.getByRole('button', { name: 'Receipt (80 mm)' }), { pdf: 2 });
    await key('Escape', null);
    await view.waitFor({ state: 'detached' });
    // The reader takes the job's number ("JC-") for other signs: wait for the board's columns.
    await click(nav.getByRole('link', { name: 'Job cards' }), 'In progress');
    const tile = page.getByTestId('job-tile').filter({ hasText: jobNo });
    await tile.waitFor();
    await click(tile, 'Print job card');
    const dialog = page.getByTestId('job-dialog');
    await dialog.getByRole('button', { name: 'Print job card' }).waitFor();
    await click(dialog.getByRole('button', { name: 'Print job card' }), { pdf: 3 });
    await context.close();
  } finally {
    await app.stop();
  }
}

before(async () => {
  home = mkdtempSync(join(tmpdir(), 'tdm-desktop-print-'));
  const browser = await startBrowser();
  try {
    await stockShop(browser);
    await walkToThePrints(browser);
  } finally {
    await browser.close();
  }
  ({ child: xvfb, display } = await startScreen());
});

after(async () => {
  if (shell) await stopProgram(shell);
  xvfb?.kill('SIGTERM');
  rmSync(home, { recursive: true, force: true });
});

const xdotool = (...args) => execFileSync('xdotool', args, { env: env() });

/** Waits until the window's screen reads `text`. */
async function untilShown(text) {
  const shot = join(home, 'screen.png');
  let seen = '';
  for (const end = Date.now() + 60_000; Date.now() < end; await sleep(500)) {
    screenshot(display, shot);
    seen = readPicture(shot);
    if (readsAs(text).test(seen)) return;
  }
  assert.fail(`the window never showed "${text}"; it shows: ${seen}`);
}

/** Waits until the print file numbered `n` is written whole, and answers its path. */
async function untilPrinted(folder, n) {
  const found = () => {
    const [name] = (existsSync(folder) ? execFileSync('ls', [folder], { encoding: 'utf8' }) : '').split('\n').filter((f) => f.startsWith(`print-${n}-`));
    return name && join(folder, name);
  };
  await until(() => found(), `print ${n}`);
  const file = found();
  // The file is complete once its size holds still and it ends as a PDF ends.
  let size = -1;
  await until(() => {
    const now = statSync(file).size;
    const whole = now === size && readFileSync(file).subarray(-8).toString('latin1').includes('%%EOF');
    size = now;
    return whole;
  }, `print ${n} to be written`);
  return file;
}

test('the window prints the invoice from its view, on the roll, and the job card from its dialog', async () => {
  const folder = join(home, 'printed');
  mkdirSync(folder, { recursive: true });
  const log = join(home, 'state', 'pk.tandoma.app', 'logs', 'Tandoma.log');
  const logged = () => (existsSync(log) ? readFileSync(log, 'utf8') : '');
  const before = logged().length;
  shell = spawn(program, ['--print-to', folder], { env: env(), stdio: 'ignore' });
  await until(() => logged().slice(before).includes('user interface started'), 'the window to start', 90_000);
  // Keys go to the window under the pointer: there is no window manager to give it the focus.
  xdotool('mousemove', '683', '384');
  await untilShown(steps[0].click ? owner.name : 'Enter PIN');

  const files = [];
  for (const step of steps) {
    if (step.click) xdotool('mousemove', '--sync', String(step.click[0]), String(step.click[1]), 'click', '1');
    if (step.type) xdotool('type', '--delay', '150', step.type);
    if (step.key) xdotool('key', step.key);
    if (step.shows?.pdf) files.push(await untilPrinted(folder, step.shows.pdf));
    else if (step.shows) await untilShown(step.shows);
    else await sleep(1000);
  }

  const [invoice, roll, jobCard] = files.map((file) => ({ file, ...readPdf(file) }));
  // The window's PDFs name no letters for some of the font's signs (hyphens, brackets), which
  // poppler then reads as gaps: words are compared without them.
  const plain = (text) => text.replace(/[-()]/g, ' ').replace(/\s+/g, ' ');
  const flat = (pdf) => plain(pdf.text);
  // The invoice on the shop's A5, the dialog's buttons nowhere on it.
  assert.deepEqual([invoice.size, invoice.pages], [[420, 595], 1]);
  for (const words of [invoiceNo, SHOP, 'Brake pads', 'Rs. 14,000']) assert.ok(flat(invoice).includes(plain(words)), `the invoice lacks "${words}": ${flat(invoice)}`);
  for (const words of ['Pick list', 'Receipt (80 mm)', 'Correct', 'Delete']) assert.ok(!flat(invoice).includes(plain(words)), `the dialog's "${words}" is on the invoice`);
  // The roll: 80 mm wide, one page as long as the receipt.
  assert.equal(roll.size[0], 227);
  assert.equal(roll.pages, 1);
  for (const words of [invoiceNo, SHOP, 'Rs. 14,000']) assert.ok(flat(roll).includes(plain(words)), `the roll lacks "${words}": ${flat(roll)}`);
  assert.ok(!flat(roll).includes('Pick list'), "the dialog's buttons are on the roll");
  // The job card on A4.
  assert.deepEqual([jobCard.size, jobCard.pages], [[595, 842], 1]);
  for (const words of ['Job card', jobNo, SHOP, 'Rs. 8,500']) assert.ok(flat(jobCard).includes(plain(words)), `the job card lacks "${words}": ${flat(jobCard)}`);
  for (const words of ['Make bill', 'Print estimate', 'Cancel job']) assert.ok(!flat(jobCard).includes(plain(words)), `the dialog's "${words}" is on the job card`);
  for (const pdf of [invoice, roll, jobCard]) {
    execFileSync('pdftoppm', ['-png', '-r', '60', pdf.file, join(outputDir, `desktop-print-${pdf.file.split('/').pop().replace(/\.pdf$/, '')}`)]);
  }
});
