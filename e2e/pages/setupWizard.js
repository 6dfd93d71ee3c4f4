// The first-run wizard in the owner's words: fill a step, go next, finish, read the code.
export class SetupWizard {
  constructor(page) {
    this.page = page;
  }

  card() {
    return this.page.locator('form').first();
  }

  /** The row of step pills. */
  pills() {
    return this.page.getByRole('list', { name: /^Step \d of \d$/ });
  }

  /** Each pill's text: a passed step shows its tick and no number ("Shop"), the others "2Shop". */
  async pillTexts() {
    return this.pills().getByRole('listitem').allTextContents();
  }

  async title() {
    return this.page.locator('h2').first().textContent();
  }

  async next() {
    await this.page.getByRole('button', { name: /^(Next|Finish setup)$/ }).click();
  }

  async back() {
    await this.page.getByRole('button', { name: 'Back' }).click();
  }

  async waitForStep(title) {
    await this.page.locator('h2', { hasText: title }).waitFor();
  }

  async country() {
    return this.page.locator('#region-country').inputValue();
  }

  async chooseCountry(code) {
    await this.page.locator('#region-country').selectOption(code);
  }

  async paymentMethods() {
    return this.page.locator('#setup-paymentMethods').inputValue();
  }

  async fillShop({ shopName, ownerName = '', city = '' }) {
    await this.page.locator('#setup-shopName').fill(shopName);
    await this.page.locator('#setup-ownerName').fill(ownerName);
    await this.page.locator('#setup-city').fill(city);
  }

  async chooseIndustry(id) {
    await this.page.getByTestId(`industry-${id}`).click();
  }

  /** The switch of one module in the features step. */
  moduleSwitch(name) {
    return this.page.getByRole('switch', { name: new RegExp('^' + name) });
  }

  async fillOwner({ name, username, pin }) {
    await this.page.locator('#setup-adminName').fill(name);
    await this.page.locator('#setup-adminUsername').fill(username);
    await this.page.locator('#setup-secret').fill(pin);
    await this.page.locator('#setup-secretConfirm').fill(pin);
  }

  async fieldError(id) {
    return this.page.locator(`#${id}-error`).textContent();
  }

  async recoveryCode() {
    return this.page.getByTestId('recovery-code').textContent();
  }

  async start() {
    await this.page.getByRole('checkbox', { name: 'I have written down the recovery code' }).check();
    await this.page.getByRole('button', { name: 'Start using the app' }).click();
  }

  /** Every step with plain answers; answers the recovery code shown at the end (not yet acknowledged). */
  async complete({ shopName, industry, owner }) {
    await this.waitForStep('Country & currency');
    await this.next();
    await this.fillShop({ shopName });
    await this.next();
    await this.chooseIndustry(industry);
    await this.next();
    await this.waitForStep('Features');
    await this.next();
    await this.fillOwner(owner);
    await this.next();
    await this.waitForStep('Invoices');
    await this.next();
    await this.waitForStep('Starting data');
    await this.next();
    await this.page.getByTestId('recovery-code').waitFor();
    return this.recoveryCode();
  }
}
