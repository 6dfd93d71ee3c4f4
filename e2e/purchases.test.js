// Goods coming in against the real program: a supplier is added, goods are stocked in with part
// of the bill paid, an order is placed and received in two deliveries, the supplier is paid from
// their account, and goods go back with a debit note. The screens are photographed at the
// window's restored size and checked against what they show.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { Shell } from './pages/shell.js';
import { Purchases } from './pages/purchases.js';
import { openNewShop } from './support/shop.js';
import { stockProduct } from './support/products.js';
import { boxOf, inWindow } from './support/geometry.js';
import { shootWindow } from './support/screenshots.js';

let app;
let browser;
let page;
let invokes;
let screen;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const product = (name, code, costPaisa, retailPaisa) =>
  stockProduct({ name, code, costPaisa, retailPricePaisa: retailPaisa });

const must = (name, args) => invokes.must(name, args);

async function stockOf(code) {
  const { rows } = await must('search_products', {
    filter: { q: code, categoryId: null, kind: null, includeInactive: true, lowStock: false, limit: 5, offset: 0 },
  });
  return rows.find((r) => r.code === code);
}

const shoot = (name) => shootWindow(page, name);

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Store', industry: 'general_store', owner }));

  await must('set_module', { module: 'purchase_orders', enabled: true });
  await must('save_product', { id: null, input: { data: product('Cooking oil 5L', 'CO5', 100_000, 150_000), image: { kind: 'keep' } } });
  await must('save_product', { id: null, input: { data: product('Basmati rice 1kg', 'BR1', 30_000, 45_000), image: { kind: 'keep' } } });
  await page.reload();
  await invokes.watch();
  await new Shell(page).waitForHome(owner.name);
  // The browser's print dialog would stop the page: keep what each print shows instead.
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => {
      const root = document.querySelector('[data-testid="print-root"]');
      const layout = root?.querySelector('[data-testid$="-print"]');
      window.__printed.push({ doc: layout?.getAttribute('data-testid'), text: layout?.textContent });
    };
  });
  screen = new Purchases(page);
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('a supplier is added and goods are stocked in from them with part of the bill paid', async () => {
  await screen.open(app.origin, 'Suppliers');
  await page.getByText('No suppliers yet.').waitFor();
  await page.getByRole('button', { name: 'Add supplier' }).click();
  const form = page.getByRole('dialog');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 's-companyName');
  await page.keyboard.type('Karachi Traders');
  await form.locator('#s-contactPerson').fill('Naveed');
  await form.locator('#s-phone').fill('0300-1234567');
  await form.locator('#s-city').fill('Karachi');
  await form.getByRole('button', { name: 'Save' }).click();
  await form.waitFor({ state: 'detached' });
  await screen.supplierRow('Karachi Traders').waitFor();
  assert.deepEqual(await screen.listTexts('supplier-list'), [['Karachi Traders', 'Naveed', '03001234567', 'Karachi', '0', 'Rs. 0', 'Ledger Edit Delete']]);

  await screen.tab('Purchases');
  await page.getByText('No purchases yet. Use Stock in when goods arrive.').waitFor();
  await page.getByTestId('stock-in').click();
  await page.getByRole('heading', { name: 'Stock in' }).waitFor();
  await screen.chooseSupplier('Karachi Traders');
  await page.locator('#po-bill').fill('KT-881');
  await screen.scan('10*CO5');
  await screen.waitForLines(1);
  await page.getByLabel('Cost price 1').fill('1200');
  assert.equal(await screen.total(), 'Rs. 12,000');
  // The whole bill is paid unless less is typed; what is left goes on the supplier's account.
  assert.equal(await page.locator('#po-paid').inputValue(), '12000');
  await page.locator('#po-paid').fill('5000');
  assert.equal(await page.getByTestId('on-credit').textContent(), 'Rs. 7,000 on credit');
  await shoot('purchases-stock-in.png');
  assert.ok(inWindow(await boxOf(page.getByTestId('save-purchase'))), 'cut off');

  await invokes.clear();
  await page.getByTestId('save-purchase').click();
  const dialog = screen.orderDialog();
  await dialog.getByRole('heading', { name: /· Received$/ }).waitFor();
  const [sent] = await invokes.sent('stock_in');
  assert.deepEqual(sent.args.pay, { amountPaisa: 500_000, paymentTypeId: null, reference: '' });
  assert.match(await dialog.getByRole('paragraph').first().textContent(), /^Karachi Traders · bill KT-881 · .+ · Imran Khan$/);
  assert.deepEqual(await screen.itemTexts(), [['Cooking oil 5L CO5 · was Rs. 1,000', '10', '10', 'Rs. 1,200', 'Rs. 12,000']]);
  assert.equal(await dialog.getByTestId('po-payable').textContent(), 'Rs. 12,000');
  assert.equal(await dialog.getByTestId('po-paid').textContent(), 'Rs. 5,000');
  assert.equal(await dialog.getByTestId('po-due').textContent(), 'Rs. 7,000');
  await shoot('purchases-stock-in-done.png');
  await screen.closeDialog();

  assert.equal((await stockOf('CO5')).stockMilli, 10_000);
  const [row] = await screen.listTexts('purchase-list');
  assert.match(row[0], /^PO-\S+ KT-881$/);
  assert.deepEqual(row.slice(2), ['Karachi Traders', 'Received', 'Rs. 12,000', 'Rs. 7,000']);
});

test('an order is placed, received in part, and the rest waits with its quantity ready', async () => {
  await screen.open(app.origin);
  await page.getByRole('button', { name: 'New purchase order' }).click();
  await page.getByRole('heading', { name: 'New purchase order' }).waitFor();
  await screen.chooseSupplier('Karachi Traders');
  await screen.scan('20*BR1');
  await screen.waitForLines(1);
  assert.equal(await screen.total(), 'Rs. 6,000');
  // An order pays nothing when it is placed.
  assert.equal(await page.locator('#po-paid').count(), 0);
  await page.getByRole('button', { name: 'Place order' }).click();
  const dialog = screen.orderDialog();
  await dialog.getByRole('heading', { name: /· Ordered$/ }).waitFor();
  assert.equal(await dialog.getByRole('button', { name: 'Edit' }).count(), 1);
  assert.equal(await dialog.getByRole('button', { name: 'Cancel order' }).count(), 1);

  const arrived = dialog.getByLabel('Quantity arrived of Basmati rice 1kg');
  assert.equal(await arrived.inputValue(), '20');
  await arrived.fill('12');
  await invokes.clear();
  await dialog.getByTestId('receive').click();
  await dialog.getByRole('heading', { name: /· Partly received$/ }).waitFor();
  const [sent] = await invokes.sent('receive_purchase_order');
  assert.equal(sent.args.input.lines[0].qtyMilli, 12_000);
  assert.deepEqual(await screen.itemTexts(), [['Basmati rice 1kg BR1', '20', '12', 'Rs. 300', 'Rs. 6,000']]);
  assert.equal(await arrived.inputValue(), '8');
  assert.equal(await dialog.getByTestId('po-payable').textContent(), 'Rs. 3,600');
  assert.equal(await dialog.getByTestId('po-due').textContent(), 'Rs. 3,600');
  // Goods have come: the order can no longer be edited or cancelled, only deleted.
  assert.equal(await dialog.getByRole('button', { name: 'Edit' }).count(), 0);
  assert.equal(await dialog.getByRole('button', { name: 'Cancel order' }).count(), 0);
  assert.equal(await dialog.getByRole('button', { name: 'Delete' }).count(), 1);
  assert.ok(inWindow(await boxOf(dialog.getByTestId('receive'))), 'cut off');
  await shoot('purchases-partly-received.png');
  await screen.closeDialog();
  assert.equal((await stockOf('BR1')).stockMilli, 12_000);
});

test('the supplier is paid from their account and the ledger shows every entry', async () => {
  await screen.open(app.origin, 'Suppliers');
  const row = screen.supplierRow('Karachi Traders');
  // 7,000 left on the stock in and 3,600 for the rice that came.
  await row.getByText('Rs. 10,600').waitFor();
  await row.getByRole('button', { name: 'Ledger' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Karachi Traders: account' }).waitFor();
  assert.equal(await dialog.getByTestId('ledger-balance').textContent(), 'We owe Rs. 10,600');
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'ledger-amount');
  const pay = dialog.getByRole('button', { name: 'Pay', exact: true });
  assert.equal(await pay.isDisabled(), true);
  await page.keyboard.type('4000');
  await dialog.locator('#ledger-ref').fill('chq 1182');
  await pay.click();
  await dialog.getByTestId('ledger-balance').filter({ hasText: 'We owe Rs. 6,600' }).waitFor();
  assert.equal(await dialog.locator('#ledger-amount').inputValue(), '');

  const entries = await screen.listTexts('supplier-ledger');
  assert.deepEqual(
    entries.map((e) => e[1].replace(/PO-\S+/, 'PO')),
    ['Purchase PO / KT-881', 'Purchase PO', 'Payment Cash', 'Payment Cash chq 1182'],
  );
  assert.deepEqual(entries.map((e) => e[3]), ['Rs. 12,000', 'Rs. 15,600', 'Rs. 10,600', 'Rs. 6,600']);
  assert.equal(entries[3][2], 'Rs. -4,000');
  await shoot('purchases-ledger.png');
  await screen.closeDialog();
  await row.getByText('Rs. 6,600').waitFor();
});

test('goods go back to the supplier and a debit note prints', async () => {
  await screen.open(app.origin);
  await page.getByRole('button', { name: 'Return to supplier' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByRole('heading', { name: 'Return to supplier' }).waitFor();
  const send = dialog.getByRole('button', { name: 'Send back and print debit note' });
  await screen.chooseSupplier('Karachi Traders', 'sr-supplier');
  await screen.scan('2*CO5', dialog);
  await dialog.locator('#sr-cost-0').waitFor();
  // The cost the shop last paid comes in; the credit follows the lines.
  assert.equal(await dialog.locator('#sr-cost-0').inputValue(), '1200');
  assert.equal(await dialog.getByTestId('return-credit').textContent(), 'Credit from supplier: Rs. 2,400');
  assert.deepEqual(await dialog.getByTestId('supplier-return-lines').locator('div').first().allInnerTexts(), ['Item\nQty\nCost price']);
  await dialog.locator('#sr-reason').fill('ab');
  assert.equal(await send.isDisabled(), true);
  await dialog.locator('#sr-reason').fill('leaking tins');
  await shoot('purchases-return.png');
  await send.click();
  await page.waitForFunction(() => window.__printed.length === 1);
  const [note] = await page.evaluate(() => window.__printed);
  assert.equal(note.doc, 'debit-note-print');
  assert.match(note.text, /Karachi Traders/);
  assert.match(note.text, /Cooking oil 5L/);
  assert.match(note.text, /leaking tins/);
  assert.match(note.text, /2,400/);
  await dialog.waitFor({ state: 'detached' });
  assert.equal((await stockOf('CO5')).stockMilli, 8_000);
  const ledger = await must('supplier_ledger', { supplierId: (await must('list_suppliers', { q: '', includeInactive: false }))[0].id });
  assert.equal(ledger.balancePaisa, 420_000);
});
