// The catalogue of a car wash against the real program: units, a conversion and categories are
// edited; a stock item with sizes, colours and a crate, a service, a wash package and a
// membership are added through the form; a picture over the limit is refused; a product file is
// previewed with a bad line, then imported clean; and labels of the imported items print on the
// label roll. The screens are photographed at the window's restored size and checked against what they show.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { Shell } from './pages/shell.js';
import { Products } from './pages/products.js';
import { boxOf, inWindow } from './support/geometry.js';
import { shootWindow } from './support/screenshots.js';
import { openNewShop } from './support/shop.js';

let app;
let browser;
let page;
let invokes;
let products;

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const must = (name, args) => invokes.must(name, args);

const shoot = (name) => shootWindow(page, name);

async function findProduct(q) {
  const { rows } = await must('search_products', {
    filter: { q, categoryId: null, kind: null, includeInactive: true, lowStock: false, limit: 10, offset: 0 },
  });
  return rows;
}

before(async () => {
  ({ app, browser, page, invokes } = await openNewShop({ shopName: 'Shine Car Wash', industry: 'car_wash', owner }));
  products = new Products(page);
  // Sizes and colours for the shop's own merchandise; the page reads modules from its status.
  await must('set_module', { module: 'variants', enabled: true });
  await page.reload();
  await invokes.watch();
  await new Shell(page).waitForHome(owner.name);
  // The browser's print dialog would stop the page: keep what each print shows instead.
  await page.evaluate(() => {
    window.__printed = [];
    window.print = () => {
      const root = document.querySelector('[data-testid="print-root"]');
      window.__printed.push({
        size: root?.getAttribute('data-size'),
        labels: [...(root?.querySelectorAll('[data-testid="product-label"]') ?? [])].map((l) => l.textContent),
        bars: root?.querySelectorAll('[data-testid="label-barcode"] svg').length,
      });
    };
  });
  await products.open();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('units, a fixed conversion and categories are edited on their tabs', async () => {
  await products.tab('Units');
  await page.getByRole('textbox', { name: 'Code' }).fill('crate');
  await page.getByRole('textbox', { name: 'Name' }).fill('Crate');
  await page.getByRole('button', { name: 'Add unit' }).click();
  const units = page.getByTestId('units-table');
  await units.getByRole('cell', { name: 'Crate', exact: true }).waitFor();
  // Renamed through Edit: the form takes the unit and Save stores it under the same code.
  await page.getByRole('button', { name: 'Edit unit crate' }).click();
  await page.getByRole('textbox', { name: 'Name' }).fill('Shirt crate');
  await page.getByRole('button', { name: 'Save', exact: true }).click();
  await units.getByRole('cell', { name: 'Shirt crate', exact: true }).waitFor();

  const listed = await must('list_all_units');
  assert.ok(listed.some((u) => u.code === 'pcs'), `no pcs unit among ${listed.map((u) => u.code)}`);
  await page.getByRole('combobox', { name: 'From unit' }).selectOption({ label: 'crate' });
  await page.getByRole('textbox', { name: 'How many' }).fill('1,5');
  assert.equal(await page.getByRole('textbox', { name: 'How many' }).getAttribute('aria-invalid'), 'true');
  await page.getByRole('textbox', { name: 'How many' }).fill('24');
  await page.getByRole('combobox', { name: 'To unit' }).selectOption({ label: 'pcs' });
  await page.getByRole('button', { name: 'Add conversion' }).click();
  await page.getByTestId('conversions-table').getByText('1 crate = 24 pcs').waitFor();

  const newConversion = page.getByTestId('conversions-table').getByRole('row').filter({ hasText: '1 crate = 24 pcs' });
  await newConversion.scrollIntoViewIfNeeded();
  await shoot('products-units-1366x768.png');
  // What the photograph shows: the new unit with its renamed name, and the conversion as a sentence.
  const unitRow = units.getByRole('row').filter({ hasText: 'crate' });
  assert.deepEqual(await unitRow.getByRole('cell').allTextContents(), ['crate', 'Shirt crate', 'No', '0', 'EditInactive']);
  assert.ok(inWindow(await boxOf(newConversion)), 'the new conversion is outside the window');
  assert.deepEqual(await newConversion.getByRole('button').allTextContents(), ['Edit', 'Delete']);

  await products.tab('Categories');
  await page.getByRole('button', { name: 'Add category' }).click();
  await page.getByRole('dialog').getByLabel('Name', { exact: true }).fill('Merchandise');
  await page.getByRole('dialog').getByRole('button', { name: 'Save' }).click();
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  await page.getByRole('button', { name: 'Add category' }).click();
  await page.getByRole('dialog').getByLabel('Name', { exact: true }).fill('Caps');
  await page.getByRole('dialog').getByLabel('Inside').selectOption({ label: 'Merchandise' });
  await page.getByRole('dialog').getByRole('button', { name: 'Save' }).click();
  await page.getByRole('dialog').waitFor({ state: 'detached' });
  const names = await page.getByTestId('categories-table').locator('tbody tr td:first-child').allTextContents();
  const merch = names.indexOf('Merchandise');
  assert.ok(merch >= 0, names.join(' | '));
  assert.equal(names[merch + 1], 'Caps', `the sub-category is not under its parent: ${names.join(' | ')}`);
  await shoot('products-categories-1366x768.png');
});

test('a stock item with sizes, colours and a crate, a service, a package and a membership are added', async () => {
  await products.tab('Items');
  await products.addProduct();
  assert.deepEqual(
    await products.field('Type').locator('option').allTextContents(),
    ['Stock item', 'Service', 'Wash package', 'Membership'],
  );
  await products.field('Name').fill('Shine T-shirt');
  await products.field('Category').selectOption({ label: '— Caps' });
  await products.field('Unit').selectOption({ label: 'Piece' });
  await products.field('Sale price').fill('1200');
  await products.field('Purchase cost').fill('700');
  // Sizes and colours.
  await products.form().getByRole('textbox', { name: 'Values of option 1 (comma between)' }).fill('M, L, M');
  await products.form().getByRole('textbox', { name: 'Values of option 2 (comma between)' }).fill('Blue');
  await products.form().getByRole('button', { name: 'Make the variants' }).click();
  await products.form().getByRole('textbox', { name: 'Code for L / Blue', exact: true }).fill('TS-L');
  await products.form().getByRole('textbox', { name: 'Price for L / Blue' }).fill('1300');
  // A crate of 24, from the shop's conversion, sold at the counter too.
  await products.form().getByRole('button', { name: 'Add a unit or pack' }).click();
  const pack = products.form().getByTestId('pack-1');
  await pack.waitFor();
  await pack.getByRole('combobox', { name: 'Purchase unit' }).selectOption({ label: 'Shirt crate' });
  await page.waitForFunction(() => document.querySelector('[data-testid="pack-1"] input[aria-label="How many in it"]')?.value === '24');
  await pack.getByRole('checkbox', { name: 'Sell by the Shirt crate at the counter' }).check();
  assert.equal(await pack.getByRole('textbox', { name: 'Price per Shirt crate' }).getAttribute('placeholder'), '28800');
  await products.field('Counter unit').selectOption({ label: 'Shirt crate' });

  // A picture over 512 KB is refused before it is read.
  await products.form().locator('#product-image').setInputFiles({ name: 'big.png', mimeType: 'image/png', buffer: Buffer.alloc(600 * 1024) });
  await products.form().getByText('The image is larger than 512 KB.').waitFor();
  assert.equal(await products.form().getByTestId('product-image-preview').count(), 0);

  await shoot('products-form-1366x768.png');
  // What the photograph shows: the dialog's title, and the two variants in the order of the sizes.
  assert.equal(await products.form().getByRole('heading', { level: 2 }).textContent(), 'Add product');
  const variantRows = products.form().getByTestId('variants-editor').locator('tbody tr td:first-child');
  assert.deepEqual(await variantRows.allTextContents(), ['M / Blue', 'L / Blue']);
  assert.ok(inWindow(await boxOf(products.form())), 'the form is larger than the window');
  await products.save();

  const [shirt] = await findProduct('Shine T-shirt');
  const detail = await must('get_product', { id: shirt.id });
  assert.deepEqual(
    detail.data.variants.map((v) => [v.option1, v.option2, v.sku, v.retailPricePaisa]),
    [['M', 'Blue', '', 120_000], ['L', 'Blue', 'TS-L', 130_000]],
  );
  const crate = (await must('list_all_units')).find((u) => u.code === 'crate');
  assert.deepEqual(detail.data.purchaseUnits, [{ unitId: crate.id, factorMilli: 24_000, sellable: true, salePricePaisa: null }]);
  assert.equal(detail.data.saleUnitId, crate.id);

  // A service, a package with its car price and a membership of ten washes.
  await products.addProduct();
  await products.field('Type').selectOption('service');
  await products.field('Name').fill('Engine bay wash');
  await products.field('Sale price').fill('500');
  await products.save();

  await products.addProduct();
  await products.field('Name').fill('Full detail');
  await products.field('Sale price').fill('3000');
  await products.field('Type').selectOption('package');
  assert.equal(await products.field('Car').inputValue(), '3000');
  await products.field('SUV / jeep').fill('3500');
  await products.save();

  await products.addProduct();
  await products.field('Type').selectOption('membership');
  await products.field('Name').fill('Ten washes card');
  await products.field('Sale price').fill('5000');
  await products.field('Plan').selectOption('count');
  await products.field('Washes').fill('10');
  await products.save();

  const [pkg] = await findProduct('Full detail');
  assert.deepEqual((await must('get_product', { id: pkg.id })).data.packagePrices, [
    { vehicleType: 'car', pricePaisa: 300_000 },
    { vehicleType: 'suv', pricePaisa: 350_000 },
  ]);
  const [card] = await findProduct('Ten washes card');
  assert.deepEqual((await must('get_product', { id: card.id })).data.membership, { kind: 'count', washes: 10, days: null });

  await products.search('');
  await products.row('Ten washes card').waitFor();
  await shoot('products-list-1366x768.png');
  // What the photograph shows: each new product with its kind, its price and its stock.
  const texts = await products.rowTexts();
  const find = (name) => texts.find((cells) => cells[0].startsWith(name));
  assert.deepEqual(find('Shine T-shirt (M / Blue)').slice(3, 6), ['Rs. 1,200', 'Rs. 700', '0 pcs']);
  assert.deepEqual(find('Shine T-shirt (L / Blue)').slice(3, 6), ['Rs. 1,300', 'Rs. 700', '0 pcs']);
  assert.deepEqual(find('Engine bay washService').slice(3, 6), ['Rs. 500', '', '—']);
  assert.deepEqual(find('Full detailWash package').slice(3, 6), ['Rs. 3,000', '', '—']);
  assert.deepEqual(find('Ten washes cardMembership').slice(3, 6), ['Rs. 5,000', '', '—']);
  assert.equal(find('Shine T-shirt (M / Blue)')[2], 'Caps');
  const count = await page.getByTestId('product-count').textContent();
  assert.match(count, /^Showing (\d+) of \1$/);
  for (const name of ['Engine bay wash', 'Full detail']) assert.ok(inWindow(await boxOf(products.row(name).first())), `${name} is outside the window`);
  assert.ok(inWindow(await boxOf(page.getByRole('button', { name: 'Add product' }))), 'Add product is outside the window');
  // The search box is wide enough to show its whole hint.
  const searchBox = await boxOf(page.getByRole('searchbox'));
  assert.ok(searchBox.width >= 480, `the search box is too narrow for its hint (${searchBox.width} px)`);
});

test('a product file is previewed with a bad line, then a good file is imported', async () => {
  const header = 'code,name,kind,category,unit,retail_price,cost_price,active';
  const bad = join(app.home, 'bad.csv');
  writeFileSync(bad, `${header}\nWX1,Wax polish,stock,Care,pcs,850,600,yes\nWX2,Tyre shine,stock,Care,pcs,twelve,300,yes\n`);
  await products.answerFileDialogs(bad);
  await page.getByRole('button', { name: 'Import CSV…' }).click();
  const dialog = page.getByRole('dialog');
  await dialog.getByTestId('csv-issues').waitFor();
  await shoot('products-import-preview-1366x768.png');
  // What the photograph shows: the summary, the bad line named, and Import held back.
  assert.equal(await dialog.getByTestId('csv-summary').textContent(), '2 rows: 1 new, 0 updated');
  assert.equal(
    await dialog.getByTestId('csv-issues').textContent(),
    'Fix these lines in the file, then try again:Line 3, retail_price: This amount is not a number (use 1250 or 1,250.50).',
  );
  assert.equal(await dialog.getByRole('button', { name: 'Import' }).isDisabled(), true);
  assert.ok(inWindow(await boxOf(dialog)), 'the preview is larger than the window');
  await page.keyboard.press('Escape');
  await dialog.waitFor({ state: 'detached' });

  const good = join(app.home, 'good.csv');
  writeFileSync(good, `${header}\nWX1,Wax polish,stock,Care,pcs,850,600,yes\nWX2,Tyre shine,stock,Care,pcs,1200,300,yes\n`);
  await products.answerFileDialogs(good);
  await page.getByRole('button', { name: 'Import CSV…' }).click();
  assert.equal(await dialog.getByTestId('csv-summary').textContent(), '2 rows: 2 new, 0 updated');
  await dialog.getByRole('button', { name: 'Import' }).click();
  await dialog.waitFor({ state: 'detached' });
  assert.equal(await page.getByTestId('csv-notice').textContent(), 'Imported: 2 new, 0 updated.');
  await products.row('Tyre shine').waitFor();
  // The import made the category "Care": the filter offers it, and choosing it shows the two.
  await page.getByRole('combobox', { name: 'Category' }).selectOption({ label: 'Care' });
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="product-row"]').length === 2);
  assert.deepEqual((await products.rowTexts()).map((cells) => cells.slice(0, 4)), [
    ['Tyre shine', 'WX2', 'Care', 'Rs. 1,200'],
    ['Wax polish', 'WX1', 'Care', 'Rs. 850'],
  ]);
  await shoot('products-imported-1366x768.png');
});

test('labels of the items on screen print on the label roll, the copies of each together', async () => {
  // The list still shows the two imported items of "Care".
  await page.getByRole('button', { name: 'Labels', exact: true }).click();
  const dialog = page.getByRole('dialog');
  assert.equal(await dialog.getByText('2 items on screen').count(), 1);
  await dialog.getByLabel('Copies of each').fill('2');
  assert.equal(await dialog.getByText('4 labels').count(), 1);
  await shoot('products-labels-dialog-1366x768.png');
  assert.ok(inWindow(await boxOf(dialog)), 'the labels dialog is outside the window');
  await dialog.getByRole('button', { name: 'Print labels' }).click();
  await dialog.waitFor({ state: 'detached' });
  await page.waitForFunction(() => window.__printed.length === 1);
  const [printed] = await page.evaluate(() => window.__printed);
  assert.equal(printed.size, 'label');
  // No barcodes on these items: each code is the barcode text, drawn as bars on every label.
  assert.deepEqual(printed.labels, ['Tyre shineWX2Rs. 1,200', 'Tyre shineWX2Rs. 1,200', 'Wax polishWX1Rs. 850', 'Wax polishWX1Rs. 850']);
  assert.equal(printed.bars, 4);
});
