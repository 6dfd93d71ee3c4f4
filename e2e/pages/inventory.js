import { chooseTab } from '../support/tabs.js';
import { answerFileDialogs, fileDialogsAsked } from '../support/fileDialogs.js';

// The inventory screen in the owner's words: its tabs, the stock list, the reorder list, the
// transfer dialogs and the shell's file dialogs answered with a chosen path.
export class Inventory {
  constructor(page) {
    this.page = page;
  }

  async open(tab) {
    await this.page.getByTestId('main-nav').getByRole('link', { name: 'Inventory' }).click();
    await this.page.getByRole('heading', { level: 1, name: 'Inventory' }).waitFor();
    if (tab) await this.tab(tab);
  }

  async tab(name) {
    await chooseTab(this.page, name);
  }

  async tabNames() {
    return this.page.getByRole('tab').allInnerTexts();
  }

  dialog() {
    return this.page.getByRole('dialog');
  }

  /** The text of every cell of a table by its test id, header row first. */
  async tableTexts(testId) {
    const table = this.page.getByTestId(testId);
    await table.waitFor();
    return table.evaluate((t) => [...t.rows].map((r) => [...r.cells].map((c) => c.innerText.trim())));
  }

  /** Adds an item to the open transfer dialog through its item search, then types its quantity. */
  async addTransferLine(code, qty) {
    const dialog = this.dialog();
    const lines = dialog.getByTestId('transfer-lines').getByRole('listitem');
    const before = await lines.count();
    const search = dialog.getByTestId('item-search');
    await search.fill(code);
    await search.press('Enter');
    await lines.nth(before).waitFor();
    await lines.nth(before).getByRole('textbox', { name: 'Quantity' }).fill(qty);
  }

  /** The page's file dialogs answer with the given path, the one set last; each is kept for `dialogsAsked`. */
  async answerFileDialogs(path) {
    await answerFileDialogs(this.page, path);
  }

  /** The file dialogs the page opened, in order: `{kind, proposedName, extensions}`. */
  async dialogsAsked() {
    return fileDialogsAsked(this.page);
  }
}
