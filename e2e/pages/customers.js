// The customers screen: the list, the customer and vehicle forms, the account and the merge dialog.
export class Customers {
  constructor(page) {
    this.page = page;
  }

  async open() {
    await this.page.getByTestId('main-nav').getByRole('link', { name: 'Customers' }).click();
    await this.page.getByRole('heading', { name: 'Customers', level: 1 }).waitFor();
  }

  search() {
    return this.page.getByPlaceholder(/^Search mobile number, registration or name/);
  }

  table() {
    return this.page.getByTestId('customer-table');
  }

  /** The list's rows as their cells' texts, the actions column left out. */
  async rows() {
    return this.table()
      .locator('tbody tr')
      .evaluateAll((rows) => rows.map((row) => [...row.cells].slice(0, -1).map((cell) => cell.textContent)));
  }

  row(name) {
    return this.table().locator('tbody tr').filter({ hasText: name });
  }

  customerDialog() {
    return this.page.getByTestId('customer-dialog');
  }

  vehicleDialog() {
    return this.page.getByTestId('vehicle-dialog');
  }

  accountDialog() {
    return this.page.getByTestId('account-dialog');
  }

  mergeDialog() {
    return this.page.getByTestId('merge-dialog');
  }

  /** The statement's rows as their cells' texts, the actions column left out. */
  async statement() {
    return this.accountDialog()
      .getByTestId('statement')
      .locator('tbody tr')
      .evaluateAll((rows) => rows.map((row) => [...row.cells].slice(0, -1).map((cell) => cell.textContent)));
  }

  async waitForCount(text) {
    await this.page.getByTestId('customer-count').filter({ hasText: text }).waitFor();
  }
}
