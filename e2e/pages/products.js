import { chooseTab } from '../support/tabs.js';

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

  /**
   * The shell's file dialogs answer with the given path (browser mode has none): the page's
   * bridge is wrapped once, and each call takes the path set last.
   */
  async answerFileDialogs(path) {
    await this.page.evaluate((p) => {
      window.__dialogPath = p;
      const ipc = window.__TDM_IPC__;
      if (ipc.__dialogs) return;
      const send = ipc.invoke.bind(ipc);
      ipc.invoke = (name, args) =>
        name === 'shell_open_dialog' || name === 'shell_save_dialog' ? Promise.resolve(window.__dialogPath) : send(name, args);
      ipc.__dialogs = true;
    }, path);
  }
}
