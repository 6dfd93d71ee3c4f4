import { chooseTab } from '../support/tabs.js';
import { answerFileDialogs } from '../support/fileDialogs.js';

// The products screen in the owner's words: its tabs, the product list and its toolbar, the
// product form, and the file dialogs answered with a chosen path.
export class Products {
  constructor(page) {
    this.page = page;
  }

  async open() {
    await this.page.getByTestId('main-nav').getByRole('link', { name: 'Items' }).click();
    await this.page.getByRole('heading', { level: 1 }).waitFor();
  }

  async tab(name) {
    await chooseTab(this.page, name);
  }

  form() {
    return this.page.getByTestId('product-form');
  }

  /** A box of the product form by its label. */
  field(label) {
    return this.form().getByLabel(label, { exact: true });
  }

  rows() {
    return this.page.getByTestId('product-row');
  }

  row(name) {
    return this.rows().filter({ hasText: name });
  }

  /** The text of every cell of the list's rows, row by row. */
  async rowTexts() {
    return this.rows().evaluateAll((rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  }

  async search(text) {
    await this.page.getByRole('searchbox').fill(text);
  }

  async addProduct() {
    await this.page.getByRole('button', { name: 'Add product' }).click();
    await this.form().waitFor();
  }

  async save() {
    await this.form().getByRole('button', { name: 'Save' }).click();
    await this.form().waitFor({ state: 'detached' });
  }

  /** The page's file dialogs answer with the given path, the one set last. */
  async answerFileDialogs(path) {
    await answerFileDialogs(this.page, path);
  }
}
