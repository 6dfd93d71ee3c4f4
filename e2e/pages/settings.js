import { chooseTab } from '../support/tabs.js';

// The owner's settings screen: its tabs, the shop profile, features, business type, users and
// the invoice settings, in the owner's words.
export class Settings {
  constructor(page) {
    this.page = page;
  }

  /** Opens the screen anew (home first: the address picks the tab only when the screen mounts). */
  async open(tab) {
    await this.page.evaluate(() => {
      window.location.hash = '/';
    });
    await this.page.getByTestId('home-greeting').waitFor();
    await this.page.evaluate((t) => {
      window.location.hash = t ? `/settings?tab=${t}` : '/settings';
    }, tab);
    await this.page.getByRole('heading', { name: 'Settings', level: 1 }).waitFor();
  }

  async tabs() {
    return this.page.getByRole('tab').allInnerTexts();
  }

  async chooseTab(label) {
    await chooseTab(this.page, label);
  }

  panel() {
    return this.page.getByRole('tabpanel');
  }

  field(id) {
    return this.page.locator(`#${id}`);
  }

  async save() {
    await this.panel().getByRole('button', { name: 'Save', exact: true }).click();
  }

  async waitSaved(text = 'Saved') {
    await this.panel().getByText(text, { exact: true }).waitFor();
  }

  alert() {
    return this.panel().getByRole('alert');
  }

  dialog() {
    return this.page.getByRole('dialog');
  }

  async chooseLogo(name, buffer, mimeType = 'image/png') {
    await this.field('sp-logo').setInputFiles({ name, mimeType, buffer });
  }

  fieldError(id) {
    return this.page.locator(`#${id}-error`);
  }

  /** The switch of one feature in the list shown (the tab's, or the open dialog's). */
  moduleSwitch(name, within = this.panel()) {
    return within.getByRole('switch', { name: new RegExp('^' + name) });
  }

  async currentIndustry() {
    return this.page.getByTestId('current-industry').textContent();
  }

  async previewIndustryChange(id) {
    await this.panel().getByRole('button', { name: 'Change business type…' }).click();
    await this.page.getByTestId(`change-industry-${id}`).click();
    await this.page.getByTestId('industry-preview').waitFor();
    return this.page.getByTestId('industry-preview').textContent();
  }

  async applyIndustryChange() {
    await this.dialog().getByRole('button', { name: 'Change business type', exact: true }).click();
    await this.dialog().waitFor({ state: 'detached' });
  }

  async addUser({ name, username, role, pin }) {
    await this.panel().getByRole('button', { name: 'Add user' }).click();
    await this.field('u-name').fill(name);
    await this.field('u-username').fill(username);
    if (role) await this.field('u-role').selectOption(role);
    await this.field('u-secret').fill(pin);
    await this.dialog().getByRole('button', { name: 'Add user' }).click();
    await this.dialog().waitFor({ state: 'detached' });
  }

  userRow(name) {
    return this.page.getByTestId('users-table').locator('tr', { hasText: name });
  }

  async editUser(name) {
    await this.userRow(name).getByRole('button', { name: 'Edit' }).click();
    await this.dialog().waitFor();
  }

  dialogSave() {
    return this.dialog().getByRole('button', { name: 'Save', exact: true });
  }
}
