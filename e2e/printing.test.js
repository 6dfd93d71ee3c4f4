// What the printer gets, read off the paper: every document printed from where the screens print
// it (most from a dialog that stays open meanwhile), on each paper its setting names. The page's
// own print is caught, the page is printed to PDF as the browser prints it, and the PDF is read
// with poppler: its page size, its page count and its words, which must be the document's and
// none of the dialog's.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { openNewShop } from './support/shop.js';
import { allowChargesOnAccount, owner, SHOP, stockLongDocuments, stockPrintShop, URDU_OIL } from './support/printShop.js';
import { saleDraft } from './support/workshop.js';
import { readPdf } from './support/pdf.js';
import { Counter } from './pages/counter.js';
import { Invoices } from './pages/invoices.js';
import { Customers } from './pages/customers.js';
import { Products } from './pages/products.js';
import { Shell } from './pages/shell.js';

let app;
let browser;
let page;
let invokes;
let invoices;


const must = (name, args) => invokes.must(name, args);

/** The stored records the documents print. */
const doc = {};

/** The page's own print is caught (the browser's dialog would stop the page) and counted. */
async function catchPrints() {
  await page.evaluate(() => {
    window.__prints = 0;
    window.print = () => {
      window.__prints += 1;
    };
  });
}

/** Sets the shop's invoice paper and reloads, so the page prints on it at once. */
async function useInvoicePaper(pageSize) {
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, pageSize } });
  await new Shell(page).goTo('/');
  await page.reload();
  await invokes.watch();
  await new Shell(page).waitForHome(owner.name);
  await catchPrints();
}

/** Runs `press` (which makes the page print), then prints the page to PDF as the printer gets it. */
async function printed(press, name) {
  const before = await page.evaluate(() => window.__prints);
  await press();
  await page.waitForFunction((n) => window.__prints > n, before);
  const file = join(outputDir, `printing-${name}.pdf`);
  await page.emulateMedia({ media: 'print' });
  writeFileSync(file, await page.pdf({ preferCSSPageSize: true }));
  await page.emulateMedia({ media: null });
  return readPdf(file);
}

// Where each document is printed from: the dialog it is printed from, opened, and its button.
async function invoiceView(no) {
  await invoices.open();
  await invoices.search(no);
  return invoices.openInvoice(no);
}

async function accountOf(name) {
  const customers = new Customers(page);
  await invoices.open();
  await customers.open();
  await customers.row(name).getByRole('button', { name: 'Account' }).click();
  const account = customers.accountDialog();
  await account.getByTestId('statement').waitFor();
  return account;
}

async function jobDialog(jobNo) {
  await invoices.open();
  await page.getByTestId('main-nav').getByRole('link', { name: 'Job cards' }).click();
  await page.getByTestId('job-tile').filter({ hasText: jobNo }).click();
  const dialog = page.getByTestId('job-dialog');
  await dialog.getByRole('heading', { name: `Job card ${jobNo}` }).waitFor();
  return dialog;
}

const invoiceControls = ['Pick list', 'Correct', 'Delete', 'Credit notes', 'Tips'];
const jobControls = ['Print job card', 'Print estimate', 'Make bill', 'Cancel job', 'Labour (what was done)'];

const PAPER = { a4: [595, 842], a5: [420, 595], a6: [298, 420], sticker: [198, 142], label: [142, 85] };
const ROLL_WIDTH = 227;

// Legend: document, invoice paper setting, where it is printed from and how, the paper it must
// come out on (a name of PAPER, or "roll"), words it must hold, the dialog's words it must not.
const rows = [
  ...['a5', 'a4', 'a6', 'thermal80'].flatMap((setting) => {
    const paper = setting === 'thermal80' ? 'roll' : setting;
    // Payment receipts go on the roll with roll invoices, else on A5 whatever the invoice paper.
    const receiptPaper = setting === 'thermal80' ? 'roll' : 'a5';
    return [
      {
        doc: 'invoice', setting, paper,
        print: async () => (await invoiceView(doc.invoice.invoice.invoiceNo)).getByRole('button', { name: 'Print', exact: true }).first().click(),
        words: () => [doc.invoice.invoice.invoiceNo, SHOP, 'Brake pads', 'Rs. 9,500'],
        not: invoiceControls,
      },
      {
        doc: 'credit-note', setting, paper,
        print: async () => (await invoiceView(doc.invoice.invoice.invoiceNo)).getByTestId('credit-notes').getByRole('button', { name: 'Print' }).click(),
        words: () => [doc.creditNote.returnNo, SHOP, doc.invoice.invoice.invoiceNo, 'Refund (Cash back)', 'Rs. 2,500'],
        not: invoiceControls,
      },
      {
        doc: 'payment-receipt', setting, paper: receiptPaper,
        print: async () => (await accountOf('Sana Malik')).getByTestId('statement').getByRole('button', { name: 'Print' }).first().click(),
        words: () => [`R-${doc.receipt.id}`, SHOP, 'Payment receipt', 'Sana Malik', 'Rs. 1,500'],
        not: ['Receive payment', 'Opening balance', 'Statement'],
      },
    ];
  }),
  ...[
    ['a4', 'A4'],
    ['a6', 'A6'],
    ['roll', 'Receipt (80 mm)'],
    ['sticker', 'Service sticker'],
    ['a5', 'Pick list'],
  ].map(([paper, button]) => ({
    doc: `invoice-${button}`, setting: 'a5', paper,
    print: async () => (await invoiceView(doc.invoice.invoice.invoiceNo)).getByRole('button', { name: button, exact: true }).click(),
    words: () => (paper === 'sticker' ? [SHOP, 'LEA-1234'] : button === 'Pick list' ? [doc.invoice.invoice.invoiceNo, 'Brake pads'] : [doc.invoice.invoice.invoiceNo, SHOP, 'Rs. 9,500']),
    // The pick list is titled with its own name.
    not: invoiceControls.filter((words) => words !== button),
  })),
  {
    doc: 'job-card', setting: 'a5', paper: 'a4',
    print: async () => (await jobDialog(doc.job.jobNo)).getByRole('button', { name: 'Print job card' }).click(),
    words: () => ['Job card', doc.job.jobNo, SHOP, 'Brake pads', 'Rs. 8,500', "Customer's signature"],
    not: jobControls,
  },
  {
    doc: 'estimate', setting: 'a5', paper: 'a4',
    print: async () => (await jobDialog(doc.job.jobNo)).getByRole('button', { name: 'Print estimate' }).click(),
    words: () => ['Estimate', doc.job.jobNo, SHOP, 'Rs. 8,500', 'Prices are estimates'],
    not: jobControls,
  },
  {
    doc: 'labels', setting: 'a5', paper: 'label',
    print: async () => {
      const products = new Products(page);
      await invoices.open();
      // The screen's name follows the shop's words ("Parts" in a workshop): go by its address.
      await new Shell(page).goTo('/products');
      await products.search('T-shirt');
      await page.waitForFunction(() => {
        const rows = [...document.querySelectorAll('[data-testid="product-row"]')];
        return rows.length === 2 && rows.every((row) => row.textContent.includes('T-shirt'));
      });
      await page.getByRole('button', { name: 'Labels', exact: true }).click();
      await page.getByRole('dialog').getByRole('button', { name: 'Print labels' }).click();
    },
    // A variant's label names its options: the two shirts can be told apart on the shelf.
    words: () => ['T-shirt (S / Red)', 'T-shirt (M / Red)', 'Rs. 1,200', 'C-3'],
    not: ['Print barcode labels', 'Copies of each', 'Show the price'],
  },
];

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: SHOP, industry: 'auto_workshop', owner }));
  invoices = new Invoices(page);
  Object.assign(doc, await stockPrintShop(must));
  await useInvoicePaper('a5');
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('every document comes out on its own paper with only the document on it', async () => {
  let setting = 'a5';
  const faults = [];
  for (const row of rows) {
    if (row.setting !== setting) {
      setting = row.setting;
      await useInvoicePaper(setting);
    }
    const name = `${row.doc}-${row.setting}`;
    const pdf = await printed(row.print, name);
    const [width, height] = pdf.size;
    if (row.paper === 'roll') {
      if (width !== ROLL_WIDTH) faults.push(`${name}: the roll is ${width} pt wide`);
      if (pdf.pages !== 1) faults.push(`${name}: the roll printout takes ${pdf.pages} pages`);
    } else if (`${width}x${height}` !== PAPER[row.paper].join('x')) {
      faults.push(`${name}: printed on ${width} x ${height} pt, not ${row.paper}`);
    }
    const text = pdf.text.replace(/\s+/g, ' ');
    for (const words of row.words()) if (!text.includes(words)) faults.push(`${name}: "${words}" is not on the paper`);
    for (const words of row.not) if (text.includes(words)) faults.push(`${name}: the dialog's "${words}" is on the paper`);
    // Short documents fit their paper: no second page holding a line or two, no blank page.
    if (row.doc !== 'labels' && pdf.pages !== 1) faults.push(`${name}: ${pdf.pages} pages`);
    if (row.doc === 'labels' && pdf.pages !== 2) faults.push(`${name}: ${pdf.pages} labels for two variants`);
  }
  assert.deepEqual(faults, []);
});

/** How far a cell's text starts from where the cell's content box starts, in px. */
function textIndents(root, texts) {
  return root.evaluate((el, wanted) => {
    return wanted.map((text) => {
      const cell = [...el.querySelectorAll('td')].find((td) => td.textContent.startsWith(text));
      if (!cell) return null;
      const range = document.createRange();
      range.selectNodeContents(cell.querySelector('bdi') ?? cell);
      const style = getComputedStyle(cell);
      return 0 + Math.round(range.getBoundingClientRect().left - cell.getBoundingClientRect().left - parseFloat(style.paddingLeft) - parseFloat(style.borderLeftWidth));
    });
  }, texts);
}

test('an Urdu item name starts where the Item column starts, on screen and on paper', async () => {
  const view = await invoiceView(doc.invoice.invoice.invoiceNo);
  assert.deepEqual(await textIndents(view.getByTestId('invoice-print'), ['Brake pads', URDU_OIL]), [0, 0]);
  await printed(() => view.getByRole('button', { name: 'Print', exact: true }).first().click(), 'urdu-a5');
  await page.emulateMedia({ media: 'print' });
  const onPaper = await textIndents(page.getByTestId('print-root'), ['Brake pads', URDU_OIL]);
  await page.emulateMedia({ media: null });
  assert.deepEqual(onPaper, [0, 0]);
});

test('an exchange that gives money back says so at the counter and on its credit note', async () => {
  const number = doc.exchanged.invoice.invoiceNo;
  const counter = new Counter(page);
  const view = await invoiceView(number);
  await view.getByRole('button', { name: 'Exchange' }).click();
  const dialog = page.getByRole('dialog', { name: `Exchange from ${number}` });
  await dialog.getByLabel('Reason').fill('wrong model');
  await dialog.getByRole('button', { name: 'Exchange everything' }).click();
  await page.getByRole('heading', { name: `Exchange for ${number}` }).waitFor();
  await counter.itemBox().focus();
  await counter.scan('8964000700077');
  await counter.waitForLines(1);
  await counter.waitForSettled();

  // Brake pads of 7,000 back, an air filter of 1,100 taken: 5,900 goes back in cash.
  const note = await printed(() => counter.save(), 'exchange-credit-note');
  const banner = await counter.savedBanner().textContent();
  const newNumber = banner.match(/^Saved (\S+)/)[1];
  assert.match(banner, /Give back Rs\. 5,900/);
  const text = note.text.replace(/[ \t]+/g, ' ');
  assert.match(text, new RegExp(`Used for exchange: ${newNumber} Rs\\. 1,100`));
  assert.match(text, /Refund \(Cash back\) Rs\. 5,900/);
  assert.match(text, /Total Rs\. 7,000/);
});

test('the totals and the balance under them print on one page, however far down the lines end', async () => {
  const { parts } = await stockLongDocuments(must);
  await allowChargesOnAccount(must);
  await useInvoicePaper('a5');
  const range = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => from + i);
  // legend: the view's button, the paper, the bills' lengths in lines
  const cases = [
    ['A4', 'a4', [56]],
    ['Print', 'a5', range(37, 42)],
    ['A6', 'a6', [29, 30, ...range(42, 45), ...range(58, 60)]],
  ];
  const labels = ['Discount', 'Service charges', 'Total', 'On account', 'Previous balance', 'Balance now'];
  const faults = [];
  for (const [button, paper, lengths] of cases) {
    for (const length of lengths) {
      const lines = parts.slice(0, length).map((p, i) => [p.variantId, 10_000 * (i + 1)]);
      const draft = saleDraft(lines, {
        customerId: doc.parties.sana.id, invoiceDiscountKind: 'amount', invoiceDiscountValue: 50_000, serviceChargesPaisa: 30_000, payInFull: false,
      });
      const saved = await must('save_invoice', { draft });
      const no = saved.invoice.invoiceNo;
      const press = async () => (await invoiceView(no)).getByRole('button', { name: button, exact: true }).first().click();
      const pdf = await printed(press, `totals-${paper}-${length}`);
      const pages = pdf.text.split('\f').map((text) => text.replace(/\s+/g, ' '));
      const where = labels.map((label) => pages.findIndex((text) => text.includes(label)));
      if (new Set(where).size !== 1 || where[0] === -1) {
        faults.push(`${paper}, ${length} lines: ${labels.map((label, i) => `${label} on page ${where[i] + 1}`).join(', ')}`);
      }
      await page.keyboard.press('Escape');
    }
  }
  assert.deepEqual(faults, []);
});
