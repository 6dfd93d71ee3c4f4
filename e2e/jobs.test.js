// A workshop job from the board to the bill against the real program: a card is opened for a
// customer's car, estimated and approved, worked on, made ready, printed as job card and as
// estimate, billed at the counter and so delivered. The board and the dialog are photographed
// at the window's restored size and checked against what they show.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Counter } from './pages/counter.js';
import { boxOf, cutPlaceholders, inWindow, laidOutLines } from './support/geometry.js';
import { shootWindow } from './support/screenshots.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';

let app;
let browser;
let page;
let invokes;
/** The card the tests take through its life, one step per test. */
let id;
let jobNo;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const product = (name, code, pricePaisa, rackLocation) =>
  stockProduct({ name, code, retailPricePaisa: pricePaisa, rackLocation });

const customer = {
  kind: 'individual', name: 'Sana Malik', companyName: '', phone: '0321-7654321', phone2: '', email: '', address: '',
  area: '', city: '', cnic: '', ntn: '', gstNumber: '', salesPersonId: null, discountKind: 'none', maxDiscountValue: 0,
  creditLimitPaisa: null, notes: '', isActive: true,
};

const must = (name, args) => invokes.must(name, args);

const shoot = (name) => shootWindow(page, name);

const dialog = () => page.getByTestId('job-dialog');
/** The dialog's description line: customer, phone, job status, estimate status, bill. */
async function description() {
  const id = await dialog().getAttribute('aria-describedby');
  return page.locator(`[id="${id}"]`).textContent();
}
const column = (id) => page.getByTestId(`column-${id}`);

async function jobCard(id) {
  return must('get_job_card', { id });
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Autos', industry: 'auto_workshop', owner }));

  await must('save_product', { id: null, input: { data: product('Brake pads front', 'BP100', 350_000, 'B-2'), image: { kind: 'keep' } } });
  const saved = await must('save_customer', { id: null, input: customer });
  await must('save_vehicle', {
    id: null,
    input: {
      customerId: saved.id, regNo: 'LEA-1234', vehicleType: 'car', make: 'Toyota', model: 'Corolla', modelYear: null,
      color: '', lastOdometerKm: null, intervalKm: null, notes: '', isActive: true,
    },
  });
  await must('save_staff', {
    id: null,
    input: { name: 'Aslam', role: 'mechanic', phone: '', cnic: '', userId: null, joiningDate: null, isActive: true },
  });
  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
  // The browser's print dialog would stop the page: keep what each print shows instead.
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => {
      const root = document.querySelector('[data-testid="print-root"]');
      const layout = root?.querySelector('[data-testid$="-print"]');
      window.__printed.push({ size: root?.getAttribute('data-size'), doc: layout?.getAttribute('data-testid'), text: layout?.textContent });
    };
  });
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('a new job card is written up from the board for the customer\'s only car and saved', async () => {
  await page.getByTestId('main-nav').getByRole('link', { name: 'Job cards' }).click();
  await page.getByRole('heading', { name: 'Job cards', level: 1 }).waitFor();

  // A new job for the customer: with one vehicle, the card takes it by itself.
  await page.keyboard.press('n');
  await page.getByPlaceholder('Registration, name or phone').pressSequentially('Sana');
  await page.getByRole('listbox').getByRole('option').first().waitFor();
  await page.keyboard.press('Enter');
  await dialog().waitFor();
  assert.equal(await dialog().getByRole('heading', { level: 2 }).textContent(), 'New job');
  await page.waitForFunction(() => document.querySelector('#job-vehicle')?.selectedOptions[0]?.textContent === 'LEA-1234 · Toyota · Corolla');

  await dialog().locator('#job-odometer').fill('45210');
  await dialog().locator('#job-promised').fill('31-12-2026');
  // A time that is no time: its error stands under the date and the hour, not squeezed under the hour.
  await dialog().getByLabel('Promised time').fill('25:99');
  await dialog().getByLabel('Promised time').blur();
  const timeError = dialog().getByText('Not a time. Type it as HH:MM, from 00:00 to 23:59.');
  await timeError.waitFor();
  const { lines, cut } = await laidOutLines(timeError);
  assert.ok(lines <= 2, `the time error takes ${lines} lines`);
  assert.deepEqual(cut, []);
  await shoot('job-dialog-time-error-1366x768.png');
  await dialog().getByLabel('Promised time').fill('17:30');
  // In the smallest window the promised box still holds a whole date, and the hour box its format.
  await page.setViewportSize({ width: 1280, height: 720 });
  assert.deepEqual(await cutPlaceholders(dialog()), []);
  const promised = dialog().locator('#job-promised');
  assert.ok(await promised.evaluate((box) => box.scrollWidth <= box.clientWidth), 'the promised date is cut');
  await page.setViewportSize({ width: 1366, height: 768 });
  await dialog().locator('#job-complaints').fill('Brakes squeal when stopping');
  await dialog().getByRole('button', { name: 'Lights: OK' }).click();
  await dialog().getByTestId('item-search').pressSequentially('BP100');
  await page.keyboard.press('Enter');
  await dialog().getByTestId('job-parts').waitFor();
  await dialog().getByRole('textbox', { name: 'Qty 1' }).fill('2');
  await dialog().getByTestId('add-job-labour').click();
  await dialog().getByRole('textbox', { name: 'Labour (what was done)' }).fill('Fit brake pads');
  await dialog().getByRole('combobox', { name: 'Mechanic' }).first().selectOption({ label: 'Aslam' });
  await dialog().getByRole('textbox', { name: 'Hours' }).fill('1.5');
  await dialog().getByRole('textbox', { name: 'Labour amount' }).fill('1500');
  await page.keyboard.press('Control+s');

  await dialog().getByRole('heading', { name: /^Job card JC-/ }).waitFor();
  jobNo = (await dialog().getByRole('heading', { level: 2 }).textContent()).replace('Job card ', '');
  assert.equal((await invokes.sent('save_job_card')).length, 1);
  [{ id }] = await must('job_board', { q: jobNo });
  const card = await jobCard(id);
  assert.deepEqual(
    [card.odometerKm, card.promisedAt, card.checklist.find((c) => c.name === 'Lights').state, card.parts.map((p) => [p.code, p.qtyMilli]), card.labour.map((l) => [l.description, l.mechanic, l.hoursMilli, l.amountPaisa])],
    [45210, '2026-12-31T17:30', 'attention', [['BP100', 2000]], [['Fit brake pads', 'Aslam', 1500, 150_000]]],
  );
  // 2 x 3,500 in parts and 1,500 in labour, as the native side prices it.
  assert.equal(await dialog().getByTestId('job-totals').textContent(), 'Parts: Rs. 7,000Labour: Rs. 1,500Estimate: Rs. 8,500');

  await shoot('job-dialog-1366x768.png');
  // What the photograph shows: the saved card's title, its states, the part with its rack, the
  // labour line, the native totals and the action row, all inside the window.
  assert.equal(await description(), 'Sana Malik · 03217654321 · Open · No estimate');
  assert.deepEqual(
    await dialog().getByTestId('job-parts').locator('tbody tr td').evaluateAll((cells) => cells.slice(0, 2).map((c) => c.textContent)),
    ['Brake pads front BP100', 'B-2'],
  );
  for (const name of ['Save', 'Customer approved', 'Estimate given', 'Start work', 'Ready for pickup', 'Print job card', 'Print estimate', 'Cancel job', 'Make bill']) {
    assert.ok(inWindow(await boxOf(dialog().getByRole('button', { name, exact: true }))), `${name} is outside the window`);
  }
  assert.ok(inWindow(await boxOf(dialog().getByTestId('job-totals'))), 'the totals are outside the window');
  const labourText = await boxOf(dialog().getByRole('textbox', { name: 'Labour (what was done)' }));
  assert.ok(labourText.width >= 200, `the labour description box is too narrow to read (${labourText.width} px)`);
});

test('the card is approved, worked on, made ready and printed as job card and estimate on A4', async () => {
  // The customer's answer, then the work.
  await dialog().getByRole('button', { name: 'Customer approved' }).click();
  await dialog().getByRole('button', { name: 'Customer declined' }).waitFor();
  assert.equal((await jobCard(id)).estimateStatus, 'approved');
  await dialog().getByRole('button', { name: 'Start work' }).click();
  await page.waitForFunction(() => !document.querySelector('[data-testid="job-dialog"]')?.textContent?.includes('Start work'));
  assert.equal((await jobCard(id)).status, 'in_progress');
  await dialog().getByRole('button', { name: 'Ready for pickup' }).click();
  await page.waitForFunction(() => !document.querySelector('[data-testid="job-dialog"]')?.textContent?.includes('Ready for pickup'));
  const card = await jobCard(id);
  assert.deepEqual([card.status, card.estimateStatus], ['ready', 'approved']);

  // Both prints, on A4, of the stored card.
  await dialog().getByRole('button', { name: 'Print job card' }).click();
  await page.waitForFunction(() => window.__printed.length === 1);
  await dialog().getByRole('button', { name: 'Print estimate' }).click();
  await page.waitForFunction(() => window.__printed.length === 2);
  const [jobPrint, estimatePrint] = await page.evaluate(() => window.__printed);
  assert.deepEqual([jobPrint.size, jobPrint.doc, estimatePrint.size, estimatePrint.doc], ['a4', 'job-card-print', 'a4', 'estimate-print']);
  assert.ok(jobPrint.text.startsWith(`Job card${jobNo}`), jobPrint.text);
  assert.match(jobPrint.text, /Lights: Needs attention/);
  assert.match(jobPrint.text, /Brake pads frontB-22Rs\. 3,500Rs\. 7,000/);
  assert.match(jobPrint.text, /Fit brake pads \(Aslam\)1\.5 h/);
  assert.match(jobPrint.text, /Odometer \(km\)45,210/);
  assert.doesNotMatch(jobPrint.text, /Prices are estimates/);
  assert.ok(estimatePrint.text.startsWith(`Estimate${jobNo}`), estimatePrint.text);
  assert.doesNotMatch(estimatePrint.text, /Checklist|B-2/);
  assert.match(estimatePrint.text, /EstimateRs\. 8,500Prices are estimates/);

  // The board with the card ready. The card was opened from a key press and the customer
  // list, both gone: the focus comes back to the board's search box.
  await page.keyboard.press('Escape');
  await dialog().waitFor({ state: 'detached' });
  await page.waitForFunction(() => document.activeElement === document.querySelector('main input[type="search"]'));
  await column('ready').getByTestId('job-tile').waitFor();
  await shoot('job-board-1366x768.png');
  const readyTile = column('ready').getByTestId('job-tile');
  assert.equal(
    await readyTile.textContent(),
    `LEA-1234${jobNo}Toyota Corolla · Sana MalikPromised 31-12-2026 17:30ApprovedRs. 8,500`,
  );
  assert.ok(inWindow(await boxOf(readyTile)), 'the ready tile is outside the window');
  const headings = await page.locator('section[data-testid^="column-"] h2').allTextContents();
  assert.deepEqual(headings, ['Open0', 'In progress0', 'Ready1', 'Done today0']);
  const boxes = await Promise.all(['open', 'in_progress', 'ready', 'done'].map((c) => boxOf(column(c))));
  assert.ok(boxes.every((b, i) => i === 0 || (b.x > boxes[i - 1].x && b.y === boxes[0].y)), 'the four columns are not side by side');
  assert.ok(await page.getByRole('textbox', { name: 'Mechanic commission on labour' }).isVisible());
});

test('the ready card is billed at the counter from its draft, which delivers it', async () => {
  const readyTile = column('ready').getByTestId('job-tile');
  // Billed at the counter: the bill is the card's draft, and saving it delivers the card.
  await readyTile.click();
  await dialog().getByTestId('job-to-bill').click();
  await page.waitForFunction(() => window.location.hash.startsWith('#/pos'));
  const counter = new Counter(page);
  await page.getByText(`Bill for job ${jobNo}`).waitFor();
  await counter.waitForLines(2);
  await counter.waitForSettled();
  await page.keyboard.press('Control+Enter');
  await counter.savedBanner().filter({ hasText: /^Saved / }).waitFor();
  const banner = await counter.savedBanner().textContent();
  assert.match(banner, /^Saved \S+ · Rs\. 8,500/);
  const invoiceNo = banner.match(/Saved (\S+)/)[1];
  const card = await jobCard(id);
  assert.deepEqual([card.status, card.invoiceNo], ['delivered', invoiceNo]);
  // The counter is ready for the next customer at once; that search is not wanted here.
  await page.getByRole('dialog', { name: 'Find Customer' }).waitFor();
  await page.keyboard.press('Escape');
  await page.getByRole('dialog').waitFor({ state: 'detached' });

  await page.getByTestId('main-nav').getByRole('link', { name: 'Job cards' }).click();
  const doneTile = column('done').getByTestId('job-tile');
  await doneTile.waitFor();
  assert.match(await doneTile.textContent(), new RegExp(`Billed ${invoiceNo}$`));
  await doneTile.click();
  await page.waitForFunction((no) => document.querySelector('[data-testid="job-dialog"] fieldset') && document.querySelector('[data-testid="job-dialog"]').textContent.includes(no), invoiceNo);
  assert.equal(await description(), `Sana Malik · 03217654321 · Delivered · Approved · Billed ${invoiceNo}`);
  assert.equal(await dialog().locator('fieldset').getAttribute('disabled'), '');
  // Read-only now: only the print and the close button still answer.
  assert.deepEqual(await dialog().locator('button:enabled').allTextContents(), ['Print job card', 'Close']);
});
