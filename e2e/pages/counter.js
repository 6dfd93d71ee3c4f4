// The counter in a cashier's words: scan or search an item, read the lines and total, save.
export class Counter {
  constructor(page) {
    this.page = page;
  }

  itemBox() {
    return this.page.getByTestId('item-search');
  }

  async waitForItemBoxFocus() {
    await this.page.waitForFunction(() => document.activeElement?.getAttribute('data-testid') === 'item-search');
  }

  /** A scanner types the code and presses Enter. */
  async scan(code) {
    await this.itemBox().pressSequentially(code);
    await this.page.keyboard.press('Enter');
  }

  /** Types part of a name, waits for the suggestions and takes the first with Enter. */
  async searchAndTake(text) {
    await this.itemBox().pressSequentially(text);
    await this.page.getByRole('listbox', { name: 'Matching items' }).waitFor();
    await this.page.keyboard.press('Enter');
  }

  lineRows() {
    return this.page.getByTestId('pos-lines').locator('tbody tr');
  }

  async waitForLines(n) {
    await this.page.waitForFunction(
      (count) => document.querySelectorAll('[data-testid="pos-lines"] tbody tr').length === count,
      n,
    );
  }

  /** Waits until the total reads `text`: a scan onto a line already there adds no line to wait for. */
  async waitForTotal(text) {
    await this.page.waitForFunction((t) => document.querySelector('[data-testid="pos-total"]')?.textContent === t, text);
  }

  /** Waits until every line shows the native preview's amount. */
  async waitForPriced() {
    await this.page.waitForFunction(() =>
      [...document.querySelectorAll('[data-testid="line-amount"]')].every((c) => c.textContent !== '…'),
    );
  }

  async total() {
    return this.page.getByTestId('pos-total').textContent();
  }

  savedBanner() {
    return this.page.getByTestId('last-saved');
  }

  /** F2, a search for the customer, Enter on the first option. */
  async pickCustomer(text) {
    await this.page.keyboard.press('F2');
    await this.page.getByPlaceholder('Registration, name or phone').pressSequentially(text);
    await this.page.getByRole('listbox').getByRole('option').first().waitFor();
    await this.page.keyboard.press('Enter');
    await this.page.getByRole('dialog').waitFor({ state: 'detached' });
  }

  /** Waits until the native preview has answered for the bill as it now stands. */
  async waitForSettled() {
    await this.waitForPriced();
    await this.page.waitForFunction(() => !document.querySelector('[data-testid="pos-total"]')?.className.includes('opacity'));
  }

  /** Saves with Ctrl+Enter and waits for the banner of the stored bill. */
  async save() {
    const banner = this.page.getByTestId('last-saved');
    const before = (await banner.count()) > 0 ? await banner.textContent() : null;
    await this.page.keyboard.press('Control+Enter');
    await this.page.waitForFunction(
      (old) => {
        const text = document.querySelector('[data-testid="last-saved"]')?.textContent;
        return text !== undefined && text !== old;
      },
      before,
    );
    return this.savedBanner().textContent();
  }

  /** The message line (not the banner, not an error). */
  message(text) {
    return this.page.getByRole('alert').filter({ hasText: text });
  }
}
