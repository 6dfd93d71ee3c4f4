// The customers screen against the real program: a customer added with a phone already on file,
// a car added in the same form, the car found by its plate, a payment received with its receipt
// printed, the statement, and two customers merged with a reason. The list, the form and the
// account are photographed at the window's restored size and checked against what they show.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Customers } from './pages/customers.js';
import { boxOf, inWindow } from './support/geometry.js';
import { shootWindow } from './support/screenshots.js';
import { openNewShop } from './support/shop.js';

let app;
let browser;
let page;
let invokes;
let screen;
/** The customers the tests start from. */
let sana;
let duplicate;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

function customer(name, phone) {
  return {
    kind: 'individual', name, companyName: '', phone, phone2: '', email: '', address: '', area: 'Gulberg', city: 'Lahore',
    cnic: '', ntn: '', gstNumber: '', salesPersonId: null, discountKind: 'none', maxDiscountValue: 0, creditLimitPaisa: null,
    notes: '', isActive: true,
  };
}

const must = (name, args) => invokes.must(name, args);

const shoot = (name) => shootWindow(page, name);

/** True when no scrolling box around the element hides any part of it. */
async function fullyShown(locator) {
  return locator.evaluate((el) => {
    const box = el.getBoundingClientRect();
    for (let up = el.parentElement; up; up = up.parentElement) {
      if (!/(auto|scroll|hidden)/.test(getComputedStyle(up).overflowY)) continue;
      const frame = up.getBoundingClientRect();
      if (box.top < frame.top - 1 || box.bottom > frame.bottom + 1) return false;
    }
    return true;
  });
}

/** True when the element's text fits its box: nothing cut off or running over. */
async function textFits(locator) {
  return locator.evaluate((el) => el.scrollWidth <= el.clientWidth + 1);
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Autos', industry: 'oil_change', owner }));

  sana = await must('save_customer', { id: null, input: customer('Sana Malik', '0321-7654321') });
  await must('save_vehicle', {
    id: null,
    input: {
      customerId: sana.id, regNo: 'LEA-1234', vehicleType: 'car', make: 'Toyota', model: 'Corolla', modelYear: 2019,
      color: '', lastOdometerKm: 40000, intervalKm: 5000, notes: '', isActive: true,
    },
  });
  // The same person saved twice, once with an old debt.
  duplicate = await must('save_customer', { id: null, input: customer('Sana M.', '03217654321') });
  await must('add_opening_balance', { input: { customerId: duplicate.id, amountPaisa: 70_000, asOfDate: '2026-01-01', note: 'old book' } });
  // The browser's print dialog would stop the page: keep what each print shows instead.
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => {
      const root = document.querySelector('[data-testid="print-root"]');
      const layout = root?.querySelector('[data-testid$="-print"]');
      window.__printed.push({ size: root?.getAttribute('data-size'), doc: layout?.getAttribute('data-testid'), text: layout?.textContent });
    };
  });
  screen = new Customers(page);
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('a new customer with a phone already on file is warned about, saved, and given a car in the same form', async () => {
  await invokes.clear();
  await screen.open();
  await screen.waitForCount('Showing 2 of 2');
  await page.getByRole('button', { name: 'Add customer' }).click();
  const form = screen.customerDialog();
  await form.waitFor();
  // The mobile box has the focus; the hint names both customers on that number, and does not block.
  await page.keyboard.type('0321 7654321');
  const hint = form.getByTestId('duplicate-phone');
  await hint.waitFor();
  assert.equal(await hint.textContent(), 'This number is already saved for: Sana Malik, Sana M.');
  await form.locator('#c-name').fill('Sana Malik (wife)');
  await form.getByRole('button', { name: 'Save' }).click();
  await form.getByRole('heading', { name: 'Edit customer' }).waitFor();
  assert.equal((await invokes.sent('save_customer')).length, 1);

  // The form stays open for the car, with the focus on adding it.
  await page.waitForFunction(() => document.activeElement?.textContent === 'Add vehicle');
  await page.keyboard.press('Enter');
  const vehicle = screen.vehicleDialog();
  await vehicle.waitFor();
  await page.keyboard.type('leb-777');
  await vehicle.locator('#v-make').fill('Honda');
  await vehicle.locator('#v-model').fill('City');
  await vehicle.locator('#v-year').fill('2021');
  await vehicle.locator('#v-odo').fill('42000');
  await vehicle.getByRole('button', { name: '5k' }).click();
  assert.equal(await vehicle.getByTestId('next-due').textContent(), 'Next due at 47,000 km');
  await vehicle.getByRole('button', { name: 'Save' }).click();
  await vehicle.waitFor({ state: 'detached' });
  const car = form.getByTestId('customer-vehicles').getByRole('button').filter({ hasText: 'LEB-777' });
  assert.equal(await car.textContent(), 'LEB-777Honda City 2021Next due at 47,000 km');

  await shoot('customer-dialog-1366x768.png');
  // What the photograph shows: the saved customer's form with its car, every field and button in the window.
  assert.equal(await form.locator('#c-phone').inputValue(), '03217654321');
  for (const name of ['Save', 'Done', 'Add vehicle']) {
    const button = form.getByRole('button', { name, exact: true }).first();
    assert.ok(inWindow(await boxOf(button)) && (await fullyShown(button)), `${name} is out of sight`);
  }
  assert.ok(inWindow(await boxOf(car)) && (await fullyShown(car)), 'the car is out of sight');
  assert.ok(await textFits(car), 'the car button cuts its text');

  await form.getByRole('button', { name: 'Done', exact: true }).click();
  await form.waitFor({ state: 'detached' });
  await screen.waitForCount('Showing 3 of 3');
});

test('a car is found by its plate however it is typed', async () => {
  await screen.search().fill('leb777');
  await screen.waitForCount('Showing 1 of 1');
  const [row] = await screen.rows();
  assert.deepEqual(row, ['Sana Malik (wife)', '03217654321', 'LEB-777', '', '—', 'Rs. 0']);
  await screen.search().fill('');
  await screen.waitForCount('Showing 3 of 3');

  await shoot('customers-1366x768.png');
  // What the photograph shows: the three customers with their cars and balances, the debt in red.
  assert.deepEqual(await screen.rows(), [
    ['Sana M.', '03217654321', '', 'Gulberg, Lahore', '—', 'Rs. 700'],
    ['Sana Malik', '03217654321', 'LEA-1234', 'Gulberg, Lahore', '—', 'Rs. 0'],
    ['Sana Malik (wife)', '03217654321', 'LEB-777', '', '—', 'Rs. 0'],
  ]);
  const debt = screen.row('Sana M.').locator('td').nth(5);
  assert.equal(await debt.evaluate((td) => getComputedStyle(td).fontWeight), '700');
  for (const name of ['Account', 'Edit', 'Merge duplicates…', 'Delete']) {
    const button = screen.row('Sana M.').getByRole('button', { name, exact: true });
    assert.ok(inWindow(await boxOf(button)), `${name} is outside the window`);
  }
  assert.ok(inWindow(await boxOf(page.getByRole('button', { name: 'Add customer' }))), 'Add customer is outside the window');
  // The search box shows its whole hint, shortcut included.
  const hintFits = await screen.search().evaluate((input) => {
    const style = getComputedStyle(input);
    const context = document.createElement('canvas').getContext('2d');
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return context.measureText(input.placeholder).width <= room;
  });
  assert.ok(hintFits, 'the search hint is cut off');
});

test('a payment is received against an opening balance, its receipt printed, and the statement shows both', async () => {
  await screen.row('Sana Malik').filter({ hasText: 'LEA-1234' }).getByRole('button', { name: 'Account' }).click();
  const account = screen.accountDialog();
  await account.getByRole('heading', { name: 'Sana Malik: account' }).waitFor();
  assert.equal(await account.getByTestId('account-balance').textContent(), 'Nothing owed');

  // The debt from the old book, as of the first of the year.
  await account.getByRole('tab', { name: 'Opening balance' }).click();
  await account.locator('#acct-amount').fill('2000');
  await account.locator('#acct-asof').fill('01-01-2026');
  await account.locator('#acct-note').fill('old book');
  await account.getByTestId('account-submit').click();
  await account.getByTestId('account-balance').filter({ hasText: 'Owes Rs. 2,000' }).waitFor();

  // 1,500 received in cash, printed at once.
  await account.getByRole('tab', { name: 'Receive payment' }).click();
  await account.locator('#acct-amount').fill('1500');
  await account.locator('#acct-note').fill('part payment');
  await account.getByTestId('account-submit').click();
  await page.waitForFunction(() => window.__printed.length === 1);
  await account.getByTestId('account-balance').filter({ hasText: 'Owes Rs. 500' }).waitFor();
  const [receipt] = await page.evaluate(() => window.__printed);
  assert.equal(receipt.doc, 'payment-receipt-print');
  assert.match(receipt.text, /Sana Malik/);
  assert.match(receipt.text, /Rs\. 1,500/);
  assert.match(receipt.text, /part payment/);
  assert.equal(await account.locator('#acct-amount').inputValue(), '');
  assert.equal(await account.getByTestId('account-submit').isDisabled(), true);

  const statement = await screen.statement();
  assert.equal(statement.length, 2);
  assert.deepEqual(statement[0].slice(1), ['Openingold book', '', 'Rs. 2,000', 'Rs. 2,000']);
  assert.deepEqual(statement[1].slice(1), ['PaymentCash · part payment', '', 'Rs. -1,500', 'Rs. 500']);
  assert.equal(statement[0][0], '01-01-2026');

  await shoot('customer-account-1366x768.png');
  // What the photograph shows: the balance, the ageing of the 500 still owed, the form and the statement.
  const ageing = await account.getByTestId('account-ageing').locator(':scope > div').allTextContents();
  assert.deepEqual(ageing.map((box) => box.replace(/Rs\. [\d,]+$/, '')), ['0–30 days', '31–60 days', '61–90 days', '90+ days']);
  assert.equal(ageing.reduce((sum, box) => sum + Number(box.match(/Rs\. ([\d,]+)$/)[1].replace(/,/g, '')), 0), 500);
  for (const id of ['account-balance', 'account-submit', 'statement']) {
    assert.ok(inWindow(await boxOf(account.getByTestId(id))), `${id} is outside the window`);
  }
  await page.keyboard.press('Escape');
  await account.waitFor({ state: 'detached' });
  await screen.row('Sana Malik').filter({ hasText: 'LEA-1234' }).getByText('Rs. 500').waitFor();
});

test('two customers saved for one person are merged with a reason, balances and all', async () => {
  await screen.row('Sana Malik').filter({ hasText: 'LEA-1234' }).getByRole('button', { name: 'Merge duplicates…' }).click();
  const merge = screen.mergeDialog();
  await merge.waitFor();
  assert.equal(await merge.getByPlaceholder('Find the duplicates').inputValue(), '03217654321');
  const candidate = merge.getByTestId('merge-candidates').locator('label').filter({ hasText: 'Sana M.' });
  await candidate.waitFor();
  assert.equal(await candidate.textContent(), 'Sana M.03217654321Rs. 700');
  const mergeButton = merge.getByRole('button', { name: /^Merge \(/ });
  await candidate.locator('input').check();
  assert.equal(await mergeButton.textContent(), 'Merge (1)');
  assert.equal(await mergeButton.isDisabled(), true);
  await merge.locator('#merge-reason').fill('same person');
  await mergeButton.click();
  await merge.waitFor({ state: 'detached' });
  assert.deepEqual((await invokes.sent('merge_customers')).map((c) => c.args), [{ input: { keepId: sana.id, mergeIds: [duplicate.id], reason: 'same person' } }]);

  await screen.waitForCount('Showing 2 of 2');
  const kept = screen.row('LEA-1234');
  assert.equal(await kept.locator('td').nth(5).textContent(), 'Rs. 1,200');
  assert.equal(await screen.row('Sana M.').count(), 0);
});
