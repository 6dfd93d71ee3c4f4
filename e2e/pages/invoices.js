// The invoices screen in a shopkeeper's words: find a bill, open it, act on it, check a receipt
// or a warranty.

export class Invoices {
  constructor(page) {
    this.page = page;
  }

  /** Goes to the screen from wherever the page is, closing any dialog left open. */
  async open() {
    // Escape closes the dialog on top; each press waits until that one has gone. The focus leaves
    // any field first, as a field holding a value takes Escape for itself.
    const dialogs = this.page.getByRole('dialog');
    for (let open = await dialogs.count(); open > 0; open = await dialogs.count()) {
      await this.page.evaluate(() => document.activeElement?.blur());
      await this.page.keyboard.press('Escape');
      await this.page.waitForFunction((left) => document.querySelectorAll('[role="dialog"]').length < left, open);
    }
    await this.page.getByTestId('main-nav').getByRole('link', { name: 'Invoices' }).click();
    await this.page.getByRole('heading', { name: 'Invoices' }).waitFor();
  }

  list() {
    return this.page.getByTestId('invoice-list');
  }

  rows() {
    return this.page.getByTestId('invoice-row');
  }

  async search(text) {
    await this.page.getByRole('searchbox').fill(text);
    await this.page.waitForFunction(
      (no) => {
        const rows = [...document.querySelectorAll('[data-testid="invoice-row"]')];
        return rows.length > 0 && rows.every((r) => r.textContent.includes(no));
      },
      text,
    );
  }

  /** The invoice view of one number, opened from its row. */
  async openInvoice(no) {
    await this.rows().filter({ hasText: no }).click();
    const view = this.view(no);
    await view.getByTestId('invoice-print').waitFor();
    return view;
  }

  view(no) {
    return this.page.getByRole('dialog', { name: `Invoice ${no}` });
  }

  async closeView(no) {
    await this.page.keyboard.press('Escape');
    await this.view(no).waitFor({ state: 'detached' });
  }

  /** The action buttons the view offers, in order. */
  async actions(view) {
    const names = await view.getByRole('button').allInnerTexts();
    return names.filter((n) => ['Return', 'Exchange', 'Correct', 'Delete'].includes(n));
  }

  /** Fills a return or exchange: the quantity per item, the reason, then the selected-items button. */
  async takeBack(dialog, quantities, reason) {
    for (const [item, qty] of Object.entries(quantities)) {
      await dialog.getByLabel(`Quantity returned of ${item}`).fill(qty);
    }
    await dialog.getByLabel('Reason').fill(reason);
  }
}
