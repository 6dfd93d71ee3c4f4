// The reports screen and the home dashboard against the real program: each report family with
// its filters, printed and exported; the analytics tab; the dashboard per user right and module.
// One shop for the whole file, in order.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { outputDir } from './support/app.js';
import { laidOutLines } from './support/geometry.js';
import { answerFileDialogs, fileDialogsAsked } from './support/fileDialogs.js';
import { openNewShop } from './support/shop.js';
import { Reports } from './pages/reports.js';
import { SignIn } from './pages/signIn.js';
import { Shell } from './pages/shell.js';
import { stockProduct } from './support/products.js';

let app;
let browser;
let page;
let invokes;
let reports;
let today;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
const counterman = { name: 'Sana Riaz', username: 'sana', pin: '2468' };
const helper = { name: 'Bilal Aziz', username: 'bilal', pin: '1357' };

const noRights = {
  canAddInventory: false, canEditInvoice: false, canDeleteInvoice: false, canDeleteSupplier: false, canSeeAnalytics: false,
  canSeeExpenses: false, canSeeReports: false, canEditExpense: false, canDeleteExpense: false, canDownloadProducts: false,
  canDownloadSales: false, canDownloadPurchases: false, showDashboardGraphs: false, showDashboardStats: false,
  maxDiscountKind: 'none', maxDiscountValue: 0,
};

const product = (name, code, pricePaisa, costPaisa, ids) =>
  stockProduct({
    name, code, retailPricePaisa: pricePaisa, costPaisa, reorderPointMilli: 5_000,
    brandId: ids.brandId, categoryId: ids.categoryId, preferredSupplierId: ids.supplierId,
  });

function customer(name, phone) {
  return {
    kind: 'individual', name, companyName: '', phone, phone2: '', email: '', address: '', area: '', city: 'Lahore',
    cnic: '', ntn: '', gstNumber: '', salesPersonId: null, discountKind: 'none', maxDiscountValue: 0, creditLimitPaisa: null,
    notes: '', isActive: true,
  };
}

function sale(variantId, qtyMilli, over) {
  return {
    layout: 'service', customerId: null, walkinName: '', walkinPhone: '', vehicleId: null, odometerKm: null, intervalKm: null,
    gstInvoice: false, gstInvoiceNo: '',
    lines: [{ kind: 'product', variantId, freeServiceId: null, qtyMilli, unitPricePaisa: 600_000, discountedPricePaisa: null, lineDiscountPaisa: 0, vehicleType: null }],
    invoiceDiscountKind: 'none', invoiceDiscountValue: 0, serviceChargesPaisa: 0, shippingPaisa: 0, payments: [], payInFull: true,
    cashTenderedPaisa: null, collectPreviousPaisa: 0, collectPreviousTypeId: null, promissoryDate: null, salesPersonId: null,
    serviceMen: [], dockStation: null, additionalText: '', notes: '',
    ...over,
  };
}

const must = (name, args) => invokes.must(name, args);

async function shoot(name) {
  await page.screenshot({ path: join(outputDir, name) });
}


/** Keeps the paper and the text of every report printed. */
async function watchPrints() {
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => {
      const root = document.querySelector('[data-testid="print-root"]');
      const doc = root?.querySelector('[data-testid="report-print"]');
      window.__printed.push({ size: root?.getAttribute('data-size'), text: doc?.textContent ?? '' });
    };
  });
}

/** The printout as it lies on the paper's printable width: nothing may stick out of it. */
async function checkPrintFits(size, shot) {
  const printableMm = size === 'a4l' ? 297 - 16 : 210 - 20;
  await page.setViewportSize({ width: Math.round((printableMm * 96) / 25.4), height: 900 });
  await page.emulateMedia({ media: 'print' });
  await page.getByTestId('print-root').screenshot({ path: join(outputDir, shot) });
  const overflow = await page.getByTestId('print-root').evaluate((root) =>
    Math.max(0, ...[...root.querySelectorAll('*')].map((el) => Math.round(el.getBoundingClientRect().right - window.innerWidth))),
  );
  await page.emulateMedia({ media: 'screen' });
  await page.setViewportSize({ width: 1366, height: 768 });
  assert.equal(overflow, 0, `${shot}: the printout is wider than the paper`);
}

async function signInAs(person) {
  const shell = new Shell(page);
  const signIn = new SignIn(page);
  await shell.lockWithKeys();
  await signIn.switchUser();
  await signIn.chooseUser(person.name);
  await signIn.waitForPinFor(person.name);
  await signIn.typePin(person.pin);
  // The address keeps the screen that was open at the lock.
  await page.getByTestId('user-name').filter({ hasText: person.name }).waitFor();
  await page.getByTestId('main-nav').getByRole('link', { name: 'Home' }).click();
  await shell.waitForHome(person.name);
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Lube', industry: 'oil_change', owner }));
  reports = new Reports(page);

  for (const module of ['commission', 'serials', 'job_cards']) await must('set_module', { module, enabled: true });
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
  const categories = await must('save_category', {
    id: null,
    input: {
      parentId: null, code: 'OIL', name: 'Oils', name2: '', color: '', allowPurchase: true, commissionKind: 'none',
      commissionValue: 0, loyaltyPointsPer100Rupees: 0, isActive: true,
    },
  });
  const brands = await must('save_brand', { id: null, name: 'Zic', isActive: true });
  const supplier = await must('save_supplier', {
    id: null,
    input: { companyName: 'Lahore Lubes', contactPerson: '', phone: '', phone2: '', email: '', address: '', city: '', ntn: '', notes: '', isActive: true },
  });
  const ids = { categoryId: categories.find((c) => c.name === 'Oils').id, brandId: brands.find((b) => b.name === 'Zic').id, supplierId: supplier.id };
  const oil = await must('save_product', { id: null, input: { data: product('Engine oil 4L', 'EO4', 600_000, 450_000, ids), image: { kind: 'keep' } } });
  const bilal = await must('save_customer', { id: null, input: customer('Bilal Ahmed', '03211234567') });
  const sara = await must('save_customer', { id: null, input: customer('Sara Khan', '03001112223') });
  await must('save_staff', { id: null, input: { name: 'Asif Mechanic', role: 'sales_person', phone: '', cnic: '', userId: null, joiningDate: null, isActive: true } });
  await must('save_invoice', { draft: sale(oil.variantId, 2_000, { customerId: bilal.id }) });
  ({ today } = await must('pos_context'));
  await must('save_invoice', { draft: sale(oil.variantId, 1_000, { customerId: sara.id, payInFull: false, promissoryDate: today }) });
  for (const [person, permissions] of [
    [counterman, { ...noRights, canSeeReports: true, showDashboardStats: true }],
    [helper, noRights],
  ]) {
    await must('create_user', {
      input: { name: person.name, username: person.username, role: 'cashier', authKind: 'pin', secret: person.pin, permissions },
    });
  }
  // The modules just switched on reach the page with a fresh status record.
  await page.reload();
  await invokes.watch();
  await new Shell(page).waitForHome(owner.name);
  await watchPrints();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('the report list holds the shop\'s reports by group, the first one open for today', async () => {
  await reports.open();
  await reports.table().waitFor();
  assert.deepEqual(await reports.groupHeadings(), ['Sales', 'Purchasing & stock', 'Money', 'Staff', 'Your features']);
  const texts = await reports.reportNames();
  for (const name of ['Sales (bills)', 'Stock value', 'Commission', 'Serial / warranty register', 'Labour by mechanic']) {
    assert.ok(texts.includes(name), name);
  }
  // Modules the shop has off offer no report.
  assert.ok(!texts.includes('Tyres by size'));
  await reports.table().waitFor();
  assert.equal(await page.getByRole('heading', { level: 2, name: 'Sales (bills)' }).count(), 1);
  assert.equal(await reports.subtitle(), today.split('-').reverse().join('-'));
  assert.deepEqual(await page.getByRole('tablist').getByRole('tab').allInnerTexts(), ['Reports', 'Analytics']);
});

// One report per family: the filters it offers, whether it takes dates, its heads, and cells its
// first row must show (null: no rows).
const families = [
  {
    family: 'sales', name: 'Sales & revenue by day', filters: ['Customer', 'User', 'Staff', 'Category', 'Brand', 'Supplier'], undated: false,
    heads: ['Date', 'Bills', 'Sales', 'Returns', 'GST', 'Revenue', 'Cost', 'Gross profit', 'Expenses', 'Net profit'],
    first: ['2', 'Rs. 18,000', 'Rs. 13,500', 'Rs. 4,500'],
  },
  {
    family: 'sales', name: 'Sales (bills)', filters: ['Customer', 'User', 'Staff'], undated: false,
    heads: ['Date', 'Invoice', 'Customer', 'Items', 'Discount', 'GST', 'Total', 'Paid', 'On account', 'By'],
    first: ['Bilal Ahmed', 'Rs. 12,000', 'Imran Khan'],
  },
  {
    family: 'purchasing', name: 'Stock value', filters: ['Category', 'Brand', 'Supplier'], undated: true,
    heads: ['Category', 'Items', 'Qty', 'Value'], first: ['Oils', '1', '-3'],
  },
  {
    family: 'money', name: 'What customers owe', filters: ['Customer'], undated: true,
    heads: ['Customer', 'Phone', 'Balance'], first: ['Sara Khan', '03001112223', 'Rs. 6,000'],
  },
  { family: 'money', name: 'Expenses by category', filters: [], undated: false, heads: ['Category', 'Entries', 'Amount'], first: null },
  { family: 'staff', name: 'Commission', filters: ['Staff'], undated: false, heads: ['Staff', 'Lines', 'Commission', 'On paid bills'], first: null },
  {
    family: 'modules', name: 'Serial / warranty register', filters: [], undated: true,
    heads: ['Serial / IMEI', 'Item', 'Status', 'PO', 'Supplier', 'Invoice', 'Sold on', 'Customer'], first: null,
  },
];

for (const { family, name, filters, undated, heads, first } of families) {
  test(`${family}: "${name}" with its filters, printed, and exported to CSV and Excel`, async () => {
    await reports.choose(name);
    assert.deepEqual(await reports.filterLabels(), filters);
    assert.equal(await page.getByRole('group', { name: 'Dates' }).count(), undated ? 0 : 1);
    const dmy = today.split('-').reverse().join('-');
    assert.equal(await reports.subtitle(), undated ? `As of ${dmy}` : dmy);
    assert.deepEqual(await reports.headings(), heads);
    const rows = await reports.rows();
    if (first) for (const cell of first) assert.ok(rows[0].includes(cell), `${cell} in ${rows[0]}`);
    else {
      assert.equal(rows.length, 0);
      // The empty notice sits right under the table, in sight.
      const notice = await page.getByText('Nothing in these dates.').boundingBox();
      const table = await reports.table().boundingBox();
      assert.ok(notice.y + notice.height <= 768 && notice.y - (table.y + table.height) < 40, JSON.stringify({ notice, table }));
    }
    const totals = await reports.totals();
    assert.equal(totals[0], `Total (${rows.length} ${rows.length === 1 ? 'row' : 'rows'})`);
    assert.equal(totals.length, heads.length);
    await shoot(`reports-${name.replace(/\W+/g, '-').replace(/-$/, '').toLowerCase()}.png`);

    const id = await page.evaluate(() => window.__sent.filter((c) => c.name === 'run_report').at(-1).args.id);
    const printedBefore = (await page.evaluate(() => window.__printed)).length;
    await reports.print();
    await page.waitForFunction((n) => window.__printed.length === n, printedBefore + 1);
    const job = (await page.evaluate(() => window.__printed)).at(-1);
    assert.equal(job.size, heads.length > 6 ? 'a4l' : 'a4');
    assert.ok(job.text.startsWith(`${name}${undated ? 'As of ' : ''}${dmy}Ali Lube`), job.text);
    assert.ok(job.text.includes(heads.join('')));
    assert.ok(job.text.endsWith(totals.join('')), job.text);
    await checkPrintFits(job.size, `reports-print-${id}.png`);

    for (const [button, ext] of [['CSV', 'csv'], ['Excel', 'xlsx']]) {
      const file = `${id}-${today}.${ext}`;
      await answerFileDialogs(page, join(outputDir, file));
      await reports.export(button);
      await reports.message().filter({ hasText: `saved to ${join(outputDir, file)}` }).waitFor();
      const proposed = (await fileDialogsAsked(page)).at(-1);
      assert.deepEqual(proposed, { kind: 'save', proposedName: file, extensions: ext });
      assert.ok(existsSync(join(outputDir, file)) && statSync(join(outputDir, file)).size > 0, file);
    }
    const csv = readFileSync(join(outputDir, `${id}-${today}.csv`), 'utf8');
    assert.ok(csv.includes(heads.join(',')), `the CSV carries the screen's heads: ${csv.slice(0, 160)}`);
  });
}

test('both paper sizes are used: narrow reports on A4, wide ones on A4 landscape', async () => {
  const sizes = new Set((await page.evaluate(() => window.__printed)).map((p) => p.size));
  assert.deepEqual([...sizes].sort(), ['a4', 'a4l']);
});

test('a customer filter narrows the bills; another report drops it and coming back restores it', async () => {
  await reports.choose('Sales (bills)');
  assert.equal((await reports.rows()).length, 2);
  await page.getByRole('combobox', { name: 'Customer' }).selectOption({ label: 'Sara Khan' });
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="report-table"] tbody tr').length === 1);
  assert.ok((await reports.rows())[0].includes('Sara Khan'));
  await reports.choose('Expenses by category');
  const sent = await page.evaluate(() => window.__sent.filter((c) => c.name === 'run_report').at(-1).args.filter);
  assert.equal(sent.customerId, null);
  await reports.choose('Sales (bills)');
  assert.equal(await page.getByRole('combobox', { name: 'Customer' }).inputValue() !== '', true);
  assert.equal((await reports.rows()).length, 1);
  await page.getByRole('combobox', { name: 'Customer' }).selectOption({ index: 0 });
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="report-table"] tbody tr').length === 2);
});

test('yesterday has no bills; a reversed custom range is refused at the date box, before any request', async () => {
  await reports.preset('Yesterday');
  await page.getByText('Nothing in these dates.').waitFor();
  assert.equal((await reports.totals())[0], 'Total (0 rows)');
  await reports.preset('Today');
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="report-table"] tbody tr').length === 2);
  await reports.preset('Dates…');
  const yesterday = new Date(Date.parse(`${today}T00:00:00Z`) - 86_400_000).toISOString().slice(0, 10);
  // the boxes read the shop's DD-MM-YYYY
  const shown = (iso) => iso.split('-').reverse().join('-');
  const to = page.getByLabel('To', { exact: true });
  await to.fill(shown(yesterday));
  await to.blur();
  const refusal = page.getByText(`Choose a date from ${shown(today)} to ${shown(today)}.`);
  await refusal.waitFor();
  // The line stands under both boxes, on one line, and no date in it is cut in two.
  assert.deepEqual(await laidOutLines(refusal), { lines: 1, cut: [] });
  assert.equal(await to.getAttribute('aria-invalid'), 'true');
  assert.equal(await to.inputValue(), shown(yesterday));
  assert.equal(await page.getByText('Check the dates.').count(), 0);
  await shoot('reports-reversed-range.png');
  await to.fill(shown(today));
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="report-table"] tbody tr').length === 2);
  assert.equal(await page.getByText('Check the dates.').count(), 0);
  await shoot('reports-sales-today.png');
});

test('the analytics tab shows the year\'s figures, months and best customers', async () => {
  await page.getByRole('tab', { name: 'Analytics' }).click();
  const months = page.getByTestId('analytics-months');
  await months.waitFor();
  const tiles = await page.getByTestId('analytics-tiles').innerText();
  assert.match(tiles, /Sales\s+Rs\. 18,000/);
  assert.match(tiles, /Customers\s+2/);
  assert.match(tiles, /Came back\s+0\.0%/);
  const lastMonth = await months.locator('tbody tr').last().locator('td').allInnerTexts();
  assert.equal(lastMonth[0], today.slice(0, 7));
  assert.deepEqual(lastMonth.slice(-3), ['2', '2', '0']);
  const top = await page.getByTestId('top-customers').locator('tr').first().innerText();
  assert.match(top, /Bilal Ahmed\s+1 visit/);
  await page.getByTestId('brand-performance').getByText('Zic').waitFor();
  await shoot('reports-analytics.png');
  assert.equal(await page.evaluate(() => location.hash), '#/reports?tab=analytics');
});

test('the owner\'s dashboard: today\'s figures with gross profit, the charts, attention and best sellers', async () => {
  await page.getByTestId('main-nav').getByRole('link', { name: 'Home' }).click();
  const stats = page.getByTestId('dashboard-stats');
  await stats.waitFor();
  const text = await stats.innerText();
  assert.match(text, /Sales today\s+Rs\. 18,000/);
  assert.match(text, /Bills\s+2/);
  assert.match(text, /Gross profit today\s+Rs\. 4,500/);
  assert.equal(await page.getByRole('img', { name: 'Sales: Rs. 18,000' }).count(), 1);
  const attention = await page.getByTestId('attention').getByRole('link').allInnerTexts();
  assert.ok(attention.some((t) => /^Jobs in the workshop\s+0$/.test(t)), attention.join('|'));
  assert.ok(attention.some((t) => /^Items below zero\s+1$/.test(t)), attention.join('|'));
  assert.match(await page.getByTestId('best-sellers').innerText(), /Engine oil 4L\s+3\s+Rs\. 18,000/);
  await shoot('home-dashboard-owner.png');
});

test('switching job cards off takes the workshop line out of the attention list', async () => {
  await must('set_module', { module: 'job_cards', enabled: false });
  await page.reload();
  await invokes.watch();
  await page.getByTestId('attention').waitFor();
  const attention = await page.getByTestId('attention').getByRole('link').allInnerTexts();
  assert.ok(!attention.some((t) => t.startsWith('Jobs in the workshop')), attention.join('|'));
  assert.ok(!(await page.getByTestId('enabled-modules').innerText()).includes('Job cards'));
  await must('set_module', { module: 'job_cards', enabled: true });
});

test('a cashier with the figures but not cost sees returns in the sixth box and no graphs', async () => {
  await signInAs(counterman);
  const stats = page.getByTestId('dashboard-stats');
  await stats.waitFor();
  const text = await stats.innerText();
  assert.match(text, /Returns today\s+Rs\. 0/);
  assert.doesNotMatch(text, /Gross profit/);
  await page.getByText('Graphs are switched off for your user.').waitFor();
  assert.ok((await new Shell(page).navLabels()).includes('Reports'));
  await shoot('home-dashboard-cashier.png');
  await reports.open();
  await reports.table().waitFor();
  assert.equal(await page.getByRole('tablist').count(), 0);
});

test('a user without the figures right gets no boxes but still the attention list and best sellers', async () => {
  await signInAs(helper);
  await page.getByTestId('attention').waitFor();
  assert.equal(await page.getByTestId('dashboard-stats').count(), 0);
  await page.getByTestId('best-sellers').waitFor();
  assert.ok(!(await new Shell(page).navLabels()).includes('Reports'));
  await shoot('home-dashboard-no-rights.png');
});
