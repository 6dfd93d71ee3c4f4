// The sign-in and lock screen: choose a user, type a PIN, read what it says.
export class SignIn {
  constructor(page) {
    this.page = page;
  }

  async waitForTiles() {
    await this.page.getByText('Who is at the counter?').waitFor();
  }

  async tiles() {
    return this.page.getByTestId('user-tile').allInnerTexts();
  }

  async chooseUser(name) {
    await this.page.getByTestId('user-tile').filter({ hasText: name }).click();
  }

  box(n) {
    return this.page.getByTestId(`pin-box-${n}`);
  }

  async waitForPinFor(name) {
    await this.page.getByText(`Enter PIN for ${name}`).waitFor();
  }

  /** Types the digits one key at a time into the focused box, as a person would. */
  async typePin(pin) {
    for (const digit of pin) await this.page.keyboard.type(digit);
  }

  async pinValues() {
    return Promise.all([1, 2, 3, 4].map((n) => this.box(n).inputValue()));
  }

  async pinMarkedInvalid() {
    const marks = await Promise.all([1, 2, 3, 4].map((n) => this.box(n).getAttribute('aria-invalid')));
    return marks.every((m) => m === 'true');
  }

  async focusedBox() {
    return this.page.evaluate(() => document.activeElement?.getAttribute('data-testid'));
  }

  alert() {
    return this.page.getByRole('alert');
  }

  async switchUser() {
    await this.page.getByRole('button', { name: 'Change user' }).click();
  }

  forgotLink() {
    return this.page.getByRole('button', { name: 'Forgot PIN or password?' });
  }

  async recover({ username, code, secret }) {
    await this.forgotLink().click();
    await this.page.locator('#recover-username').fill(username);
    await this.page.locator('#recover-code').fill(code);
    await this.page.locator('#recover-secret').fill(secret);
    await this.page.locator('#recover-confirm').fill(secret);
    await this.page.getByRole('button', { name: 'Reset' }).click();
    await this.page.getByTestId('new-recovery-code').waitFor();
    return this.page.getByTestId('new-recovery-code').textContent();
  }
}
