// The reports screen: the report list, dates, filters, the table, printing and export; and the
// home dashboard's parts.
export class Reports {
  constructor(page) {
    this.page = page;
  }

  async open() {
    await this.page.getByTestId('main-nav').getByRole('link', { name: 'Reports' }).click();
    await this.page.getByRole('heading', { name: 'Reports', level: 1 }).waitFor();
  }

  list() {
    return this.page.getByRole('navigation', { name: 'Reports' });
  }

  async groupHeadings() {
    return this.list().locator('h2').allTextContents();
  }

  async reportNames() {
    // The list fills in once the screen knows which reports the user may see.
    await this.list().getByRole('button').first().waitFor();
    return this.list().getByRole('button').allTextContents();
  }

  /** Chooses a report and waits for its table to show its name's result. */
  async choose(name) {
    await this.list().getByRole('button', { name, exact: true }).click();
    await this.page.getByRole('heading', { name, exact: true, level: 2 }).waitFor();
    await this.page.waitForFunction(() => {
      const table = document.querySelector('[data-testid="report-table"]');
      return table && !table.parentElement.className.includes('opacity');
    });
  }

  async preset(label) {
    await this.page.getByRole('group', { name: 'Dates' }).getByRole('button', { name: label, exact: true }).click();
  }

  subtitle() {
    return this.page.getByTestId('report-subtitle').innerText();
  }

  /** The accessible names of the filter selects on screen, in order. */
  async filterLabels() {
    return this.page.locator('section select').evaluateAll((selects) => selects.map((s) => s.getAttribute('aria-label')));
  }

  table() {
    return this.page.getByTestId('report-table');
  }

  async headings() {
    return this.table().locator('thead th').allInnerTexts();
  }

  async rows() {
    return this.table()
      .locator('tbody tr')
      .evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  }

  async totals() {
    return this.page.getByTestId('report-totals').locator('td').allInnerTexts();
  }

  message() {
    return this.page.getByRole('alert');
  }

  async print() {
    await this.page.getByRole('button', { name: 'Print', exact: true }).click();
  }

  async export(button) {
    await this.page.getByRole('button', { name: button, exact: true }).click();
  }
}
