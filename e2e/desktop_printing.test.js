// The desktop window prints what the browser prints. A workshop is stocked in browser mode and its
// data folder copied, so the browser and the window each start from the same shop. In the browser
// every document is printed from where a shopkeeper prints it, at the window's size, on each
// invoice paper in turn, and the browser's PDF is kept; the way there is noted as clicks and keys.
// The window then opens on the copy under Xvfb, printing to PDF files, and is given the same
// clicks and keys. Each pair of PDFs is held together: the same paper and page count, the same
// words on each page in the same order, and the words of every page starting and ending at the same
// place (the page's margins, and how far the printout runs) within half a millimetre. The long
// documents (a 45-line bill on every invoice paper, its pick list, a 40-part job card and estimate,
// two reports, and those looked at page by page: a bill whose totals and balance fall at a page's
// foot, a bill of Urdu oils with Urdu second names, a line of 150 serial numbers, a job card of
// long-named parts and one of a 75-line complaint) run onto more pages, each under its table's
// heading row in both; three of the bill's papers and its pick list are pressed at once in the
// window, which prints each in turn, in the order pressed.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { copyFileSync, cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { outputDir, program, startApp, startBrowser, stopProgram } from './support/app.js';
import { readPicture, readsAs } from './support/ocr.js';
import { screenRegion, screenshot, startScreen } from './support/screen.js';
import { setUpShop } from './support/shop.js';
import { owner, SHOP, stockLongDocuments, stockLongJob, stockPageDocuments, stockPrintShop, URDU_CUSTOMER_PHONE } from './support/printShop.js';
import { waitFor } from './support/waiting.js';
import { Invokes } from './pages/invokes.js';

/** The browser's data folder, and the window's copy of it as stocked. */
let browserHome;
let windowHome;
let xvfb;
let display;
let shell;
let doc;
/** The way to the prints, as the browser walked it: clicks at points, typed text, keys. */
const steps = [];
/** The browser's PDFs by document name, in the order printed. */
const browserPdfs = new Map();

const MM = 72 / 25.4;

function env() {
  return { ...process.env, DISPLAY: display, XDG_DATA_HOME: join(windowHome, 'data'), XDG_STATE_HOME: join(windowHome, 'state') };
}

async function stockShop(browser) {
  const { app, page } = await setUpShop(browser, { shopName: SHOP, industry: 'auto_workshop', owner, home: browserHome });
  try {
    const invokes = new Invokes(page);
    const must = (name, args) => invokes.must(name, args);
    const { parts, longBill } = await stockLongDocuments(must);
    doc = await stockPrintShop(must);
    doc.longBill = longBill;
    doc.longJob = await stockLongJob(must, doc.parties, parts);
    doc.pages = await stockPageDocuments(must, doc.parties, parts);
  } finally {
    await page.context().close();
    await app.stop();
  }
}

/**
 * Walks from the first screen of a fresh start to every print in the browser, at the window's
 * size, noting each step for the window. Each step is done where the browser's pointer and keys
 * would do it; `shows` is the text the window must show before its next step, `pdf` the name of
 * the document the step prints, and `burst` that the window takes the next step at once, without
 * waiting for this one's print. A step that closes a dialog names the box it `covered`, the one
 * that saves the invoice paper names the paper `stored`, a step that changes the look of the
 * control in focus (a ring, a letter typed) names its box as `changes`, and a click that shows
 * nothing before a key names a control `lit` under the pointer: the window waits for each.
 */
async function walkToThePrints(browser) {
  const app = await startApp({ home: browserHome });
  try {
    const context = await browser.newContext({ timezoneId: 'Asia/Karachi', locale: 'en-US', viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    await page.goto(app.launchUrl);
    await page.evaluate(() => {
      window.__prints = 0;
      window.print = () => {
        window.__prints += 1;
      };
    });
    const pointAt = async (locator) => {
      // A control drawn afresh while it is looked up has no box for a moment.
      let box = null;
      while (!box) {
        await locator.waitFor();
        box = await locator.boundingBox();
      }
      assert.ok(box.y >= 0 && box.y + box.height <= 768, 'a control the window would have to scroll to');
      return [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
    };
    // The box of `element` on the screen, with room for a focus ring around it.
    const ringed = (element) =>
      element.evaluate((el) => {
        const r = el.getBoundingClientRect();
        const [x, y] = [Math.max(0, Math.floor(r.x) - 4), Math.max(0, Math.floor(r.y) - 4)];
        return { x, y, width: Math.min(1366, Math.ceil(r.right) + 4) - x, height: Math.min(768, Math.ceil(r.bottom) + 4) - y };
      });
    // Takes an unchecked step (no text to show) and notes the box of the control it leaves in focus
    // as the step's `changes` when the browser draws that box otherwise after it.
    const noteChange = async (element, step) => {
      const box = element && (await ringed(element));
      const before = box && (await page.screenshot({ clip: box }));
      await step();
      if (box && !before.equals(await page.screenshot({ clip: box }))) steps.at(-1).changes = box;
    };
    const focused = async () => ((await page.evaluate(() => document.activeElement !== document.body)) ? page.locator(':focus') : null);
    // The window's engine sends pointer events and keys to the page in queues of their own, so a key
    // can overtake a click sent before it. A key after an unchecked click that shows nothing waits
    // for a control under the pointer to light up (the dialog's close button, else the menu's Home):
    // the click before it has then been taken. A click after such a key could overtake it: none is.
    const unseen = (step) => step && step.shows === null && !step.pdf && !step.changes && !step.covered && !step.stored;
    const afterClick = async () => {
      const last = steps.at(-1);
      if (!last?.click || !unseen(last)) return;
      const dialogs = page.getByRole('dialog');
      const lamp = (await dialogs.count()) ? dialogs.last().getByRole('button', { name: 'Close', exact: true }) : nav('/');
      const box = await ringed(lamp);
      const dark = await page.screenshot({ clip: box });
      const at = await pointAt(lamp);
      await page.mouse.move(...at);
      assert.ok(!dark.equals(await page.screenshot({ clip: box })), 'a control that does not light up under the pointer');
      last.lit = { at, box };
    };
    const click = async (locator, shows) => {
      const last = steps.at(-1);
      assert.ok(!(last?.key || last?.type) || !unseen(last), `a click after the unseen key ${last?.key ?? last?.type}`);
      const at = await pointAt(locator);
      // What the click puts the focus in: the control itself, or the one a label names.
      const control = shows === null && (await locator.evaluateHandle((el) => el.control ?? el)).asElement();
      await noteChange(control, async () => {
        await page.mouse.click(...at);
        steps.push({ click: at, shows });
      });
    };
    const type = async (text, shows) => {
      await afterClick();
      await noteChange(shows === null && (await focused()), async () => {
        await page.keyboard.type(text);
        steps.push({ type: text, shows });
      });
    };
    // The key as xdotool names it.
    const xKeys = { ArrowUp: 'Up', ArrowDown: 'Down', Enter: 'Return', Control: 'ctrl' };
    const key = async (name, shows) => {
      await afterClick();
      await noteChange(shows === null && (await focused()), async () => {
        await page.keyboard.press(name);
        steps.push({ key: name.split('+').map((k) => xKeys[k] ?? k).join('+'), shows });
      });
    };
    // A step that prints: the page's print is caught and the page printed as Chromium prints it.
    const print = async (step, name) => {
      const before = await page.evaluate(() => window.__prints);
      await step();
      steps.at(-1).pdf = name;
      await page.waitForFunction((n) => window.__prints > n, before);
      const file = join(outputDir, `desktop-browser-${name}.pdf`);
      await page.emulateMedia({ media: 'print' });
      writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
      await page.emulateMedia({ media: null });
      browserPdfs.set(name, file);
    };
    const nav = (path) => page.getByTestId('main-nav').locator(`a[href$="${path}"]`);
    // The window waits for the screen the dialog covered: its box shows something else and holds still.
    const closeDialog = async () => {
      const box = await page.getByRole('dialog').boundingBox();
      const covered = { x: Math.round(box.x), y: Math.round(box.y), width: Math.round(box.width), height: Math.round(box.height) };
      await key('Escape', null);
      steps.at(-1).covered = covered;
      await page.getByRole('dialog').waitFor({ state: 'detached' });
    };

    await page.getByText(`Enter PIN for ${owner.name}`).or(page.getByTestId('user-tile')).first().waitFor();
    if (await page.getByTestId('user-tile').count()) {
      await click(page.getByTestId('user-tile').filter({ hasText: owner.name }), 'Enter PIN');
    }
    await type(owner.pin, 'Hello');

    const invoiceView = async (invoiceNo = doc.invoice.invoice.invoiceNo) => {
      await click(nav('/sales'), invoiceNo);
      await click(page.getByTestId('invoice-row').filter({ hasText: invoiceNo }), 'Exchange');
      return page.getByRole('dialog', { name: `Invoice ${invoiceNo}` });
    };
    const receipt = async (setting) => {
      await click(nav('/customers'), 'Sana Malik');
      await click(page.getByTestId('customer-table').locator('tbody tr').filter({ hasText: 'Sana Malik' }).getByRole('button', { name: 'Account' }), 'part payment');
      const statement = page.getByTestId('account-dialog').getByTestId('statement');
      await print(() => click(statement.getByRole('button', { name: 'Print' }).first(), null), `payment-receipt-${setting}`);
      await closeDialog();
    };
    const invoiceAndCreditNote = async (setting) => {
      const view = await invoiceView();
      await print(() => click(view.getByRole('button', { name: 'Print', exact: true }).first(), null), `invoice-${setting}`);
      await print(() => click(view.getByTestId('credit-notes').getByRole('button', { name: 'Print' }), null), `credit-note-${setting}`);
      return view;
    };
    // The invoice paper setting, chosen as a shopkeeper does: the paper box takes arrow keys (a
    // native list would open a menu of its own on a click), and Enter in the prefix saves.
    const paperSetting = async (arrows, paper) => {
      await click(nav('/settings'), 'Shop');
      await click(page.getByRole('tab', { name: 'Invoice', exact: true }), 'Invoice paper');
      await click(page.getByText('Invoice paper', { exact: true }), null);
      for (const arrow of arrows) await key(arrow, null);
      assert.equal(await page.locator('#is-pageSize').inputValue(), paper);
      await click(page.getByText('Invoice number prefix', { exact: true }), null);
      // The note that it saved is under the fold in the window, which waits for the paper stored instead.
      await key('Enter', null);
      steps.at(-1).stored = paper;
      await page.getByText('Saved', { exact: true }).waitFor();
    };

    // On the shop's A5: every document, the invoice also in each size its view offers.
    const view = await invoiceAndCreditNote('a5');
    for (const [button, name] of [
      ['A4', 'invoice-button-a4'],
      ['A6', 'invoice-button-a6'],
      ['Receipt (80 mm)', 'invoice-button-roll'],
      ['Service sticker', 'service-sticker'],
      ['Pick list', 'pick-list'],
    ]) {
      await print(() => click(view.getByRole('button', { name: button, exact: true }), null), name);
    }
    await closeDialog();
    await receipt('a5');
    await click(nav('/job-cards'), 'In progress');
    await click(page.getByTestId('job-tile').filter({ hasText: doc.job.jobNo }), 'Print job card');
    const jobDialog = page.getByTestId('job-dialog');
    await print(() => click(jobDialog.getByRole('button', { name: 'Print job card' }), null), 'job-card');
    await print(() => click(jobDialog.getByRole('button', { name: 'Print estimate' }), null), 'estimate');
    await closeDialog();
    // The long job card's print buttons lie below its 40 parts: End, with the dialog itself in focus
    // (a click on its title puts it there), scrolls down to them.
    await click(page.getByTestId('job-tile').filter({ hasText: doc.longJob.jobNo }), 'Brakes squeal');
    await click(jobDialog.getByRole('heading', { level: 2 }), null);
    await key('End', 'Cancel job');
    await jobDialog.evaluate((dialog) => new Promise((done) => {
      const atEnd = () => (dialog.scrollTop + dialog.clientHeight >= dialog.scrollHeight - 1 ? done() : requestAnimationFrame(atEnd));
      atEnd();
    }));
    await print(() => click(jobDialog.getByRole('button', { name: 'Print job card' }), null), 'long-job-card');
    await print(() => click(jobDialog.getByRole('button', { name: 'Print estimate' }), null), 'long-estimate');
    await closeDialog();
    for (const [job, name, shows] of [
      [doc.pages.namesJob, 'names-job-card', 'The car pulls'],
      [doc.pages.complaintJob, 'complaint-job-card', 'Rattle'],
    ]) {
      await click(page.getByTestId('job-tile').filter({ hasText: job.jobNo }), shows);
      await click(jobDialog.getByRole('heading', { level: 2 }), null);
      // The totals above the buttons: tesseract misses the red "Cancel job" under these long names.
      await key('End', 'Labour:');
      await jobDialog.evaluate((dialog) => new Promise((done) => {
        const atEnd = () => (dialog.scrollTop + dialog.clientHeight >= dialog.scrollHeight - 1 ? done() : requestAnimationFrame(atEnd));
        atEnd();
      }));
      await print(() => click(jobDialog.getByRole('button', { name: 'Print job card' }), null), name);
      await closeDialog();
    }
    // The long bill on the shop's A5, then on A4, A6, the roll and its pick list pressed one after
    // the other at once in the window, which prints them in the order pressed: the papers wait for
    // the print settings, the pick list does not. The view must still be open.
    const longView = await invoiceView(doc.longBill.invoice.invoiceNo);
    await print(() => click(longView.getByRole('button', { name: 'Print', exact: true }).first(), null), 'long-bill-a5');
    for (const [button, name] of [
      ['A4', 'long-bill-a4'],
      ['A6', 'long-bill-a6'],
      ['Receipt (80 mm)', 'long-bill-roll'],
      ['Pick list', 'long-pick-list'],
    ]) {
      await print(() => click(longView.getByRole('button', { name: button, exact: true }), null), name);
      steps.at(-1).burst = name !== 'long-pick-list';
    }
    await closeDialog();
    // The bills looked at page by page (PAGED), each from its view.
    for (const [bill, prints] of [
      [doc.pages.totalsBill, [['A4', 'totals-bill-a4'], ['A6', 'totals-bill-a6']]],
      [doc.pages.urduBill, [['Print', 'urdu-bill-a5'], ['A4', 'urdu-bill-a4'], ['A6', 'urdu-bill-a6']]],
      [doc.pages.serialBill, [['Print', 'serial-bill-a5'], ['A4', 'serial-bill-a4'], ['A6', 'serial-bill-a6']]],
    ]) {
      const view = await invoiceView(bill.invoice.invoiceNo);
      for (const [button, name] of prints) await print(() => click(view.getByRole('button', { name: button, exact: true }).first(), null), name);
      await closeDialog();
    }
    await click(nav('/reports'), 'All customers');
    for (const [report, shows, name] of REPORTS) {
      await click(page.getByRole('navigation', { name: 'Reports' }).getByRole('button', { name: report, exact: true }), shows);
      await page.getByRole('heading', { name: report, exact: true, level: 2 }).waitFor();
      await page.getByTestId('report-table').getByText(shows).first().waitFor();
      await print(() => click(page.getByRole('button', { name: 'Print', exact: true }), null), name);
    }
    // Five labels of each T-shirt: ten labels.
    await click(nav('/products'), 'Brake pads');
    await page.getByTestId('product-row').first().waitFor();
    await click(page.getByRole('searchbox'), null);
    await type('T-shirt', 'M / Red');
    await page.waitForFunction(() => {
      const rows = [...document.querySelectorAll('[data-testid="product-row"]')];
      return rows.length === 2 && rows.every((row) => row.textContent.includes('T-shirt'));
    });
    await click(page.getByRole('button', { name: 'Labels', exact: true }), 'Copies of each');
    await key('Control+a', null);
    await type('5', null);
    await print(() => click(page.getByRole('dialog').getByRole('button', { name: 'Print labels' }), null), 'labels');
    await page.getByRole('dialog').waitFor({ state: 'detached' });

    // The same documents on A4 and A6 (the payment receipt stays on A5), then on the roll.
    await paperSetting(['ArrowUp'], 'a4');
    await invoiceAndCreditNote('a4');
    await closeDialog();
    await paperSetting(['ArrowDown', 'ArrowDown'], 'a6');
    await invoiceAndCreditNote('a6');
    await closeDialog();
    await paperSetting(['ArrowDown'], 'thermal80');
    await invoiceAndCreditNote('thermal80');
    await closeDialog();
    await receipt('thermal80');

    // An exchange whose new bill takes all the credit: brake pads back, brake pads taken.
    const exchangedNo = doc.exchanged.invoice.invoiceNo;
    await click(nav('/sales'), exchangedNo);
    await click(page.getByTestId('invoice-row').filter({ hasText: exchangedNo }), 'Exchange');
    await click(page.getByRole('dialog').getByRole('button', { name: 'Exchange' }), 'Exchange everything');
    const exchange = page.getByRole('dialog', { name: `Exchange from ${exchangedNo}` });
    await click(exchange.getByLabel('Reason'), null);
    // The reader misses the reason's first word where the box's edge is near it.
    await type('wrong model', 'model');
    await click(exchange.getByRole('button', { name: 'Exchange everything' }), `Exchange for`);
    await click(page.getByTestId('item-search'), null);
    await type('BP7', null);
    await key('Enter', 'Brake pads');
    await page.getByTestId('pos-lines').getByText('Brake pads').waitFor();
    await page.getByTestId('pos-total').getByText('7,000').waitFor();
    await print(() => key('Control+Enter', null), 'exchange-credit-note');
    // The workshop's counter opens the customer picker after a sale: Ctrl+P over it reprints the bill.
    await page.getByRole('dialog').waitFor();
    await print(() => key('Control+p', null), 'ctrl-p-invoice');
    await context.close();
  } finally {
    await app.stop();
  }
}

before(async () => {
  browserHome = mkdtempSync(join(tmpdir(), 'tdm-desktop-print-browser-'));
  windowHome = mkdtempSync(join(tmpdir(), 'tdm-desktop-print-window-'));
  const browser = await startBrowser();
  try {
    await stockShop(browser);
    cpSync(join(browserHome, 'data'), join(windowHome, 'data'), { recursive: true });
    await walkToThePrints(browser);
  } finally {
    await browser.close();
  }
  ({ child: xvfb, display } = await startScreen());
});

after(async () => {
  if (shell) await stopProgram(shell);
  xvfb?.kill('SIGTERM');
  for (const home of [browserHome, windowHome]) if (home) rmSync(home, { recursive: true, force: true });
});

const xdotool = (...args) => execFileSync('xdotool', args, { env: env() });

/** Waits until the window's screen reads `text`. */
async function untilShown(text) {
  const shot = join(windowHome, 'screen.png');
  let seen = '';
  const read = () => {
    screenshot(display, shot);
    seen = readPicture(shot);
    return readsAs(text).test(seen);
  };
  const stuck = () => {
    copyFileSync(shot, join(outputDir, 'desktop-print-stuck.png'));
    return `the window never showed "${text}"; it shows: ${seen}`;
  };
  await waitFor(read, stuck, { every: 500 });
}

/**
 * Waits until the screen's `box`, which showed `before` while a dialog covered it, shows something
 * else and then holds still from one look to the next: the dialog has gone and the screen under it
 * is drawn. (A long dialog's own title may be scrolled off the screen: no word of it is seen go.)
 */
async function untilUncovered(box, before) {
  let last = before;
  let changed = false;
  const look = () => {
    const now = screenRegion(display, box);
    const still = changed && now.equals(last);
    changed ||= !now.equals(before);
    last = now;
    return still;
  };
  await waitFor(look, () => (changed ? 'the screen under a closed dialog to hold still' : "a dialog to close on the window's screen"));
}

/** Waits until the screen's `box`, which showed `before` ahead of a step, shows something else. */
async function untilChanged(box, before) {
  await waitFor(() => !screenRegion(display, box).equals(before), `the window to draw the box at ${box.x}, ${box.y} otherwise`);
}

/** Waits until the shop's file holds `paper` as the invoice paper: the settings' save has ended. */
async function untilStored(paper) {
  const file = join(windowHome, 'data', 'pk.tandoma.app', 'tdm.db');
  const stored = () => execFileSync('sqlite3', ['-readonly', file, '.timeout 10000', 'SELECT page_size FROM shop_settings'], { encoding: 'utf8' }).trim();
  await waitFor(() => stored() === paper, () => `the invoice paper ${paper} to be saved; the shop's file holds ${stored()}`);
}

/** Waits until the print file numbered `n` is written whole, and answers its path. */
async function untilPrinted(folder, n) {
  const found = () => {
    const name = existsSync(folder) && readdirSync(folder).find((f) => f.startsWith(`print-${n}-`));
    return name && join(folder, name);
  };
  const file = await waitFor(found, `print ${n}`);
  // The file is complete once its size holds still and it ends as a PDF ends.
  let size = -1;
  await waitFor(() => {
    const now = statSync(file).size;
    const whole = now === size && readFileSync(file).subarray(-8).toString('latin1').includes('%%EOF');
    size = now;
    return whole;
  }, `print ${n} to be written`);
  return file;
}

/**
 * A PDF as poppler reads it: each page's size in points and its words with their boxes, in the
 * order the page gives them.
 */
function readPages(file) {
  const html = execFileSync('pdftotext', ['-bbox', file, '-'], { encoding: 'utf8' });
  const unescape = (text) => text.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, '&');
  return html.split('<page ').slice(1).map((chunk) => {
    const [, width, height] = chunk.match(/width="([\d.]+)" height="([\d.]+)"/);
    const words = [...chunk.matchAll(/<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<\/word>/g)].map(
      ([, x0, y0, x1, y1, text]) => ({ x0: Number(x0), y0: Number(y0), x1: Number(x1), y1: Number(y1), text: unescape(text) }),
    );
    return { size: [Math.round(Number(width)), Math.round(Number(height))], words };
  });
}

/**
 * A page's lines of words as they stand on the paper: from the top (words whose middles lie within
 * 3 pt of each other share a line), each line from the left. The engines write a table's words
 * into the PDF in different orders.
 */
function readingLines(page) {
  const lines = [];
  for (const word of [...page.words].sort((a, b) => a.y0 + a.y1 - b.y0 - b.y1)) {
    const middle = (word.y0 + word.y1) / 2;
    const line = lines.find((l) => Math.abs(l.middle - middle) <= 3);
    if (line) line.words.push(word);
    else lines.push({ middle, words: [word] });
  }
  return lines.map((line) => line.words.sort((a, b) => a.x0 - b.x0).map((w) => w.text));
}

const readingOrder = (page) => readingLines(page).flat();

// The time of day an exchange is stored at differs between the two runs.
const stamped = new Set(['exchange-credit-note', 'ctrl-p-invoice']);

/** The reports printed: the report, a column its table shows once it has loaded, the print's name. */
const REPORTS = [
  ['Sales by item', 'Margin', 'report-sales-by-item'],
  ['Sales (bills)', 'Discount', 'report-sales-bills'],
];

/**
 * The documents of more than a page, by the words that find the heading row of their table on the
 * browser's first page. (The long bill on the roll is one page however long, and has no heading.)
 */
const LONG = {
  'long-bill-a4': ['Item', 'Amount'],
  'long-bill-a5': ['Item', 'Amount'],
  'long-bill-a6': ['Item', 'Amount'],
  'long-pick-list': ['Rack', 'Item'],
  'long-job-card': ['Item', 'Rack'],
  'long-estimate': ['Item', 'Amount'],
  'report-sales-by-item': ['Item', 'Margin'],
  'report-sales-bills': ['Invoice', 'Discount'],
  'urdu-bill-a5': ['Item', 'Amount'],
  'urdu-bill-a4': ['Item', 'Amount'],
  'urdu-bill-a6': ['Item', 'Amount'],
  'names-job-card': ['Item', 'Rack'],
};

/**
 * Held to its pages' rules (PAGED), not to the browser's pages: at the A6 bill's small type a line
 * holds two serial numbers, or three where their digits are narrow ones (…00109 to …00118), and
 * those three fit by less than the engines' widths differ (the window sets the space between two
 * numbers about 0.3 px wider): one engine fits three on a line where the other fits two, so page 2
 * ends one number apart. Figures of equal width would keep every line alike, but the window's PDF
 * then loses the digits' text.
 */
const WRAPPED_APART = new Set(['serial-bill-a6']);

/** The page (from 0) whose reading lines hold `words` together, or -1. */
const pageHolding = (pages, words) => pages.findIndex((page) => readingLines(page).some((line) => line.join(' ').includes(words)));

/**
 * What a reader takes as one, in the documents looked at page by page, by the faults it shows:
 * the totals and the balance under them on one page (which may hold no table, so no heading row),
 * a title on the page of its text's first line, and a row taller than a page starting on the
 * first page with its figures beside its name.
 */
const PAGED = {
  'totals-bill-a4': totalsTogether,
  'totals-bill-a6': totalsTogether,
  'complaint-job-card': (pages) => {
    const [title, text] = [pageHolding(pages, 'complaints'), pageHolding(pages, '1. Rattle')];
    return title === text && title !== -1 ? [] : [`the title "Customer's complaints" on page ${title + 1}, its first line on page ${text + 1}`];
  },
  'serial-bill-a5': serialsFromTheStart,
  'serial-bill-a4': serialsFromTheStart,
  'serial-bill-a6': serialsFromTheStart,
};

function totalsTogether(pages) {
  const where = ['Discount', 'Service charges', 'Total', 'On account', 'Previous balance', 'Balance now'].map((words) => pageHolding(pages, words));
  return new Set(where).size === 1 && where[0] !== -1 ? [] : [`the totals and the balance print on pages ${where.map((p) => p + 1).join(', ')}`];
}

function serialsFromTheStart(pages) {
  const [name, amount] = [pageHolding(pages, 'Tyre pressure sensor'), pageHolding(pages, '225,000')];
  const faults = name === 0 && amount === 0 ? [] : [`the sensors' name on page ${name + 1}, their amount on page ${amount + 1}`];
  // Every page the serial numbers run onto carries the heading row (a last page may hold the totals alone).
  pages.forEach((page, i) => {
    const lines = readingLines(page).map((line) => line.join(' '));
    if (lines.some((line) => line.includes('TPS-2611')) && !lines.includes('# Item Qty Rate Amount')) faults.push(`page ${i + 1} has no heading row`);
  });
  return faults;
}

/** What differs between the window's PDF and the browser's of one document; empty when none. */
function differences(name, windowFile, browserFile) {
  const faults = [];
  const [ours, theirs] = [readPages(windowFile), readPages(browserFile)];
  if (ours.length !== theirs.length) return [`${name}: ${ours.length} pages in the window, ${theirs.length} in the browser`];
  // The window's PDF names Arabic letters by their shaped forms (the presentation forms the font
  // maps them to), the browser's by the letters typed: the same text once normalised.
  const words = (pages) => {
    const text = pages.flatMap(readingOrder).join(' ').normalize('NFKC');
    return stamped.has(name) ? text.replace(/\d\d:\d\d/g, 'hh:mm') : text;
  };
  if (words(ours) !== words(theirs)) faults.push(`${name}: the window reads\n  ${words(ours)}\nthe browser\n  ${words(theirs)}`);
  // Each page breaks where the browser's does.
  ours.forEach((page, i) => {
    if (words([page]) !== words([theirs[i]])) faults.push(`${name} page ${i + 1}: the window's ends at "${readingOrder(page).at(-1)}", the browser's at "${readingOrder(theirs[i]).at(-1)}"`);
  });
  const keys = LONG[name];
  if (keys) {
    const heading = readingLines(theirs[0]).find((line) => keys.every((word) => line.includes(word)))?.join(' ');
    if (!heading) faults.push(`${name}: no heading row with ${keys.join(', ')}`);
    if (ours.length < 2) faults.push(`${name}: one page`);
    for (const [engine, pages] of [['window', ours], ['browser', theirs]]) {
      pages.forEach((page, i) => {
        if (heading && !readingLines(page).some((line) => line.join(' ') === heading)) faults.push(`${name} page ${i + 1} (${engine}): no heading row "${heading}"`);
      });
    }
  }
  // Where the words of a page start and end: the margins, and how far the printout runs.
  const extent = (page) => ({
    left: Math.min(...page.words.map((w) => w.x0)),
    top: Math.min(...page.words.map((w) => w.y0)),
    right: Math.max(...page.words.map((w) => w.x1)),
    bottom: Math.max(...page.words.map((w) => w.y1)),
  });
  ours.forEach((page, i) => {
    const other = theirs[i];
    if (page.size.join('x') !== other.size.join('x')) faults.push(`${name} page ${i + 1}: ${page.size.join(' x ')} pt, the browser's ${other.size.join(' x ')}`);
    if (page.words.length === 0 || other.words.length === 0) return;
    const [mine, their] = [extent(page), extent(other)];
    for (const side of ['left', 'top', 'right', 'bottom']) {
      if (Math.abs(mine[side] - their[side]) > 0.5 * MM) {
        faults.push(`${name} page ${i + 1}: the words' ${side} edge at ${(mine[side] / MM).toFixed(2)} mm, the browser's at ${(their[side] / MM).toFixed(2)} mm`);
      }
    }
  });
  return faults;
}

test('the window prints every document on the paper, with the words and margins the browser prints', async () => {
  const folder = join(windowHome, 'printed');
  mkdirSync(folder, { recursive: true });
  const log = join(windowHome, 'state', 'pk.tandoma.app', 'logs', 'Tandoma.log');
  const logged = () => (existsSync(log) ? readFileSync(log, 'utf8') : '');
  shell = spawn(program, ['--print-to', folder], { env: env(), stdio: 'ignore' });
  await waitFor(() => logged().includes('user interface started'), 'the window to start', { ms: 90_000 });
  // Keys go to the window under the pointer: there is no window manager to give it the focus.
  xdotool('mousemove', '683', '384');
  await untilShown(steps[0].click ? owner.name : 'Enter PIN');

  const printedByWindow = new Map();
  const keep = async (name) => {
    const file = await untilPrinted(folder, printedByWindow.size + 1);
    const kept = join(outputDir, `desktop-window-${name}.pdf`);
    copyFileSync(file, kept);
    printedByWindow.set(name, kept);
  };
  // Clicks made at once, as a hurried hand makes them: in one run of xdotool, as fast as it moves
  // the pointer. The page is still laying out the first print when the later clicks come, so the
  // window's engine hands the page the last one while it prints.
  const burst = [];
  for (const step of steps) {
    if (step.burst) {
      burst.push(step);
      continue;
    }
    const covered = step.covered && screenRegion(display, step.covered);
    const unchanged = step.changes && screenRegion(display, step.changes);
    if (burst.length) {
      const clicks = [...burst, step].flatMap(({ click: [x, y] }) => ['mousemove', '--sync', String(x), String(y), 'click', '1']);
      xdotool(...clicks);
    } else {
      if (step.click) xdotool('mousemove', '--sync', String(step.click[0]), String(step.click[1]), 'click', '1');
      if (step.type) xdotool('type', '--delay', '150', step.type);
      if (step.key) xdotool('key', step.key);
    }
    for (const { pdf } of [...burst.splice(0), step]) if (pdf) await keep(pdf);
    if (step.pdf) continue;
    if (step.shows) await untilShown(step.shows);
    if (step.covered) await untilUncovered(step.covered, covered);
    if (step.changes) await untilChanged(step.changes, unchanged);
    if (step.stored) await untilStored(step.stored);
    if (step.lit) {
      const dark = screenRegion(display, step.lit.box);
      xdotool('mousemove', '--sync', String(step.lit.at[0]), String(step.lit.at[1]));
      await untilChanged(step.lit.box, dark);
    }
  }

  assert.deepEqual([...printedByWindow.keys()], [...browserPdfs.keys()]);
  const faults = [...browserPdfs]
    .filter(([name]) => !WRAPPED_APART.has(name))
    .flatMap(([name, browserFile]) => differences(name, printedByWindow.get(name), browserFile));
  // The Urdu customer's name, then his phone, on the job card and the estimate from both.
  for (const file of ['job-card', 'estimate'].flatMap((name) => [printedByWindow.get(name), browserPdfs.get(name)])) {
    const [first] = readPages(file);
    const phone = first.words.find((w) => w.text === URDU_CUSTOMER_PHONE);
    const name = first.words.filter((w) => phone && Math.abs(w.y0 + w.y1 - phone.y0 - phone.y1) < 6 && /[\u0600-\u06ff\ufb50-\ufeff]/.test(w.text));
    if (!phone || name.length !== 2 || name.some((w) => w.x1 > phone.x0)) faults.push(`${file}: the phone is not after the customer's name`);
  }
  for (const [name, check] of Object.entries(PAGED)) {
    for (const [engine, file] of [['window', printedByWindow.get(name)], ['browser', browserPdfs.get(name)]]) {
      faults.push(...check(readPages(file)).map((fault) => `${name} (${engine}): ${fault}`));
    }
  }
  // Each label on a page of its own, its rack line on it.
  const labels = readPages(printedByWindow.get('labels'));
  if (labels.length !== 10) faults.push(`labels: ${labels.length} pages for ten labels`);
  labels.forEach((page, i) => {
    if (!page.words.some((w) => w.text === 'C-3')) faults.push(`label ${i + 1} has no rack line: ${page.words.map((w) => w.text).join(' ')}`);
  });
  assert.deepEqual(faults, []);
});
