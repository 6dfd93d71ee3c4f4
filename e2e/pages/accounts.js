import { chooseTab } from '../support/tabs.js';

// The accounts screen: the cash day with its close and reopen, expenses, and tips.
export class Accounts {
  constructor(page) {
    this.page = page;
  }

  async open(tab = 'Cash & day close') {
    await this.page.getByTestId('main-nav').getByRole('link', { name: 'Accounts' }).click();
    await this.page.getByRole('heading', { name: 'Accounts', level: 1 }).waitFor();
    await chooseTab(this.page, tab, { exact: false });
  }

  dayStatus() {
    return this.page.getByTestId('day-status');
  }

  summary() {
    return this.page.getByTestId('cash-summary');
  }

  /** The summary's rows as [label, amount] pairs. */
  async summaryRows() {
    return this.summary()
      .locator(':scope > div.flex, :scope > div > div.flex')
      .evaluateAll((rows) => rows.map((row) => [...row.children].map((c) => c.textContent)));
  }

  movements() {
    return this.page.getByTestId('cash-movements');
  }

  dialog() {
    return this.page.getByRole('dialog');
  }
}
