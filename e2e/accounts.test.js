// The accounts screen against the real program: a day with two cash sales, a cash expense and a
// cash entry; the close counted note by note, short; writes refused on the closed day; the
// reopen with a reason; and tips paid out of the drawer. Photographed at the restored size.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Accounts } from './pages/accounts.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';
import { boxOf, inWindow } from './support/geometry.js';
import { shootWindow } from './support/screenshots.js';
import { cashSale } from './support/sales.js';

let app;
let browser;
let page;
let invokes;
let screen;
let aslam;
let firstSale;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const product = (name, code, pricePaisa) => stockProduct({ name, code, retailPricePaisa: pricePaisa });

const must = (name, args) => invokes.must(name, args);

const shoot = (name) => shootWindow(page, name);

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Store', industry: 'general_store', owner }));

  const settings = await must('invoice_settings');
  await must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
  const oil = await must('save_product', { id: null, input: { data: product('Cooking oil 5L', 'CO5', 250_000), image: { kind: 'keep' } } });
  const rice = await must('save_product', { id: null, input: { data: product('Basmati rice 1kg', 'BR1', 45_000), image: { kind: 'keep' } } });
  firstSale = await must('save_invoice', { draft: cashSale(oil.variantId, 250_000) });
  await must('save_invoice', { draft: cashSale(rice.variantId, 45_000) });
  const staff = await must('save_staff', {
    id: null,
    input: { name: 'Aslam', role: 'sales_person', phone: '', cnic: '', userId: null, joiningDate: null, isActive: true },
  });
  aslam = staff.find((s) => s.data.name === 'Aslam');
  screen = new Accounts(page);
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('the cash day adds up sales, an expense and an owner entry to the expected cash', async () => {
  await screen.open('Expenses');
  await page.getByTestId('add-expense').click();
  let dialog = screen.dialog();
  await dialog.getByRole('heading', { name: 'Add expense' }).waitFor();
  // A fresh shop may have no category yet: add one from the categories list first.
  if ((await dialog.locator('#m-cat option').count()) === 0) {
    await dialog.getByRole('button', { name: 'Close' }).click();
    await page.getByRole('button', { name: 'Categories' }).click();
    await screen.dialog().getByRole('textbox', { name: 'New category' }).fill('Tea');
    await screen.dialog().getByRole('button', { name: 'Add' }).click();
    await screen.dialog().getByText('Tea').waitFor();
    await screen.dialog().getByRole('button', { name: 'Close' }).click();
    await page.getByTestId('add-expense').click();
    dialog = screen.dialog();
  }
  await dialog.locator('#m-amount').fill('300');
  await dialog.locator('#m-desc').fill('Tea for the staff');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.getByTestId('expense-list').getByText('Tea for the staff').waitFor();
  assert.match(await page.getByTestId('expense-total').textContent(), /^1 entry · Rs\.? ?300/);

  await page.getByRole('tab', { name: 'Cash & day close' }).click();
  await page.getByRole('button', { name: 'Cash from owner' }).click();
  dialog = screen.dialog();
  await dialog.locator('#cash-amount').fill('1000');
  await dialog.locator('#cash-note').fill('change float');
  await dialog.getByRole('button', { name: 'Save' }).click();
  await dialog.waitFor({ state: 'detached' });

  const summary = screen.summary();
  await summary.getByText('From the owner (1)').waitFor();
  const text = await summary.innerText();
  assert.match(text, /Cash sales \(2\)\s+Rs\.? ?2,950/);
  assert.match(text, /Expenses \(1\)\s+-Rs\.? ?300|Expenses \(1\)\s+Rs\.? ?-300/);
  // 2,950 in sales + 1,000 from the owner − 300 tea.
  assert.match(await page.getByTestId('expected-cash').textContent(), /3,650/);
  const moves = await screen.movements().locator('tbody tr').evaluateAll((rows) => rows.map((r) => r.cells[1].textContent));
  assert.deepEqual([...moves].sort(), ['Cash sales', 'Cash sales', 'Expenses', 'From the owner'].sort());
  assert.match(await screen.dayStatus().textContent(), / · open$/);
  await shoot('accounts-cash-1366x768.png');
  for (const name of ['Close day', 'Print cash report', 'Start my shift']) {
    assert.ok(inWindow(await boxOf(page.getByRole('button', { name, exact: true }))), `${name} is out of sight`);
  }
  assert.ok(inWindow(await boxOf(page.getByTestId('expected-cash'))), 'the expected cash is out of sight');
});

test('a day after today and then no date at all are refused at the date box, one message at a time', async () => {
  const date = page.getByRole('textbox', { name: 'Date', exact: true });
  const today = await date.inputValue();
  const [d, m, y] = today.split('-').map(Number);
  const tomorrow = new Date(Date.UTC(y, m - 1, d + 1)).toISOString().slice(0, 10).split('-').reverse().join('-');
  await date.fill(tomorrow);
  await date.blur();
  await page.getByText(`Choose a date on or before ${today}.`).waitFor();
  await date.fill('31-02-2026');
  await date.blur();
  await page.getByText('Not a date of the calendar. Type it as DD-MM-YYYY.').waitFor();
  assert.equal(await page.getByText(`Choose a date on or before ${today}.`).count(), 0);
  assert.equal(await page.getByRole('alert').count(), 0, 'an earlier error stays beside the new one');
  await shoot('accounts-date-error-1366x768.png');
  await date.fill(today);
  await date.blur();
  assert.equal(await date.getAttribute('aria-invalid'), null);
});

test('the close counts notes and coins, shows short, and the closed day refuses writes until reopened', async () => {
  await page.getByTestId('close-day').click();
  const dialog = screen.dialog();
  await dialog.getByTestId('note-count').waitFor();
  // 3 × 1,000 + 6 × 100 + 1 × 20 = 3,620 against 3,650 expected: 30 short. Letters are dropped.
  await dialog.getByLabel(/^How many Rs\.? ?1,000$/).fill('3');
  await dialog.getByLabel(/^How many Rs\.? ?100$/).fill('6x');
  await dialog.getByLabel(/^How many Rs\.? ?20$/).fill('1');
  assert.equal(await dialog.getByLabel(/^How many Rs\.? ?100$/).inputValue(), '6');
  assert.equal(await dialog.locator('#close-counted').count(), 0, 'the total box stays while notes are counted');
  assert.match(await dialog.getByTestId('counted').textContent(), /3,620/);
  // The label says which way: the figure is how much, without a sign.
  assert.equal(await dialog.getByTestId('difference').textContent(), 'Rs. 30');
  await dialog.getByText('Short', { exact: true }).waitFor();
  await shoot('accounts-close-1366x768.png');
  assert.ok(inWindow(await boxOf(dialog.getByRole('button', { name: 'Close day' }))), 'the close button is out of sight');
  await dialog.getByRole('button', { name: 'Close day' }).click();
  await dialog.waitFor({ state: 'detached' });
  // The close button that opened the dialog is gone with the open day: the focus goes to the
  // screen's first field, not to the page.
  await page.waitForFunction(() => document.activeElement === document.querySelector('main input[aria-label="Date"]'));

  const [close] = await invokes.sent('close_day');
  assert.equal(close.args.input.countedPaisa, 362_000);
  assert.ok(close.args.input.denominations.every((d) => d.count >= 0));
  assert.match(await screen.dayStatus().textContent(), / · closed$/);
  const summary = await screen.summary().innerText();
  assert.match(summary, /Counted\s+Rs\.? ?3,620/);
  assert.match(summary, /Difference\s+(-Rs\.? ?30|Rs\.? ?-30)/);
  // The closed day offers no entries and no close; the native side refuses a write all the same.
  assert.equal(await page.getByRole('button', { name: 'Cash from owner' }).count(), 0);
  assert.equal(await page.getByTestId('close-day').count(), 0);
  const refused = await invokes.run('add_cash_entry', { input: { kind: 'to_owner', amountPaisa: 10_000, note: '' } });
  assert.equal(refused.error?.messageKey, 'errors.dayClosed');

  await page.getByRole('button', { name: 'Reopen' }).click();
  const reopen = screen.dialog();
  await reopen.getByLabel('Reason').fill('ok');
  assert.ok(await reopen.getByRole('button', { name: 'Reopen' }).isDisabled(), 'a two-letter reason reopens');
  await reopen.getByLabel('Reason').fill('recount the drawer');
  await reopen.getByRole('button', { name: 'Reopen' }).click();
  await reopen.waitFor({ state: 'detached' });
  assert.match(await screen.dayStatus().textContent(), / · open$/);
  await screen.summary().getByText('Reopened: recount the drawer').waitFor();
  await page.getByTestId('close-day').waitFor();
});

test('tips recorded with sales are paid out and leave the drawer', async () => {
  await must('add_tip', { invoiceId: firstSale.invoice.id, staffId: aslam.id, amountPaisa: 10_000 });
  await must('add_tip', { invoiceId: firstSale.invoice.id, staffId: aslam.id, amountPaisa: 5_000 });
  await page.getByRole('tab', { name: 'Tips' }).click();
  const line = page.getByTestId('tips').locator('li').filter({ hasText: 'Aslam' });
  await line.waitFor();
  assert.match(await line.innerText(), /Aslam\s+2 tips\s+Rs\.? ?150/);
  await shoot('accounts-tips-1366x768.png');
  await line.getByRole('button', { name: 'Pay out' }).click();
  await page.getByTestId('tips').getByText('No tips waiting to be paid.').waitFor();

  await page.getByRole('tab', { name: 'Cash & day close' }).click();
  await screen.summary().getByText(/^Tips paid out \(2\)$/).waitFor();
  // The tips came in with the sale and went out again: expected cash is back where it was.
  assert.match(await page.getByTestId('expected-cash').textContent(), /3,650/);
});
