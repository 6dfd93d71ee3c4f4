import { chooseTab } from '../support/tabs.js';

// Purchases and suppliers in the owner's words, as tabs of the inventory frame: the purchase
// form, one purchase's dialog, the supplier list with its forms and account, and the return to a
// supplier.
export class Purchases {
  constructor(page) {
    this.page = page;
  }

  /** The inventory frame on the tab named, whichever screen and tab were showing; the old purchases address leads there. */
  async open(origin, tab = 'Purchases') {
    await this.page.goto(`${origin}/#/purchases`);
    await this.page.getByRole('heading', { level: 1, name: 'Inventory' }).waitFor();
    await this.tab(tab);
  }

  async tab(name) {
    await chooseTab(this.page, name);
  }

  /** Adds an item through the form's search box, "3*CODE" for three of it. */
  async scan(text, scope = this.page) {
    const box = scope.getByPlaceholder('Add item: name, code or barcode');
    await box.fill(text);
    await box.press('Enter');
  }

  lines() {
    return this.page.getByTestId('purchase-lines').locator('tbody tr');
  }

  async waitForLines(count) {
    await this.page.waitForFunction(
      (n) => document.querySelectorAll('[data-testid="purchase-lines"] tbody tr td input').length > 0 &&
        document.querySelectorAll('[data-testid="purchase-lines"] tbody tr').length === n,
      count,
    );
  }

  async chooseSupplier(name, id = 'po-supplier') {
    await this.page.locator(`#${id}`).selectOption({ label: name });
  }

  total() {
    return this.page.getByTestId('purchase-total').textContent();
  }

  orderDialog() {
    return this.page.getByRole('dialog').filter({ has: this.page.getByTestId('purchase-items') });
  }

  /** The order dialog's items as cell texts, row by row. */
  async itemTexts() {
    return this.orderDialog()
      .getByTestId('purchase-items')
      .locator('tbody tr')
      .evaluateAll((rows) => rows.map((r) => [...r.cells].slice(0, 5).map((c) => c.innerText.replace(/\s+/g, ' ').trim())));
  }

  async listTexts(testId) {
    return this.page
      .getByTestId(testId)
      .locator('tbody tr')
      .evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.innerText.replace(/\s+/g, ' ').trim())));
  }

  supplierRow(name) {
    return this.page.getByTestId('supplier-list').locator('tbody tr').filter({ hasText: name });
  }

  async closeDialog() {
    await this.page.keyboard.press('Escape');
    await this.page.getByRole('dialog').waitFor({ state: 'detached' });
  }
}
