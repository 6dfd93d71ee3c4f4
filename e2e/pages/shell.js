// The signed-in frame: header, navigation, account menu and the lock.
export class Shell {
  constructor(page) {
    this.page = page;
  }

  async waitForHome(name) {
    await this.page.getByTestId('home-greeting').filter({ hasText: `Hello, ${name}` }).waitFor();
  }

  async navLabels() {
    return this.page.getByTestId('main-nav').getByRole('link').allInnerTexts();
  }

  async shopName() {
    return this.page.getByTestId('shop-name').textContent();
  }

  /** The signed-in user's name in the header. */
  async userName() {
    return this.page.getByTestId('user-name').textContent();
  }

  async lockWithButton() {
    await this.page.getByRole('button', { name: 'Lock', exact: true }).click();
  }

  async lockWithKeys() {
    await this.page.keyboard.press('Control+l');
  }

  async openUserMenu() {
    // The account button is named by the signed-in user's name and role.
    await this.page.getByRole('banner').getByRole('button', { expanded: false, name: / (Owner|Manager|Cashier)/ }).click();
  }

  async textSize() {
    return this.page.getByTestId('text-size').textContent();
  }

  async biggerText() {
    await this.page.getByRole('button', { name: 'Text size +' }).click();
  }

  async changeMyPin(current, next) {
    await this.openUserMenu();
    await this.page.getByRole('menuitem', { name: 'Change my PIN or password' }).click();
    await this.page.locator('#cs-current').fill(current);
    await this.page.locator('#cs-next').fill(next);
    await this.page.locator('#cs-confirm').fill(next);
    await this.page.getByRole('dialog').getByRole('button', { name: 'Change my PIN or password' }).click();
    await this.page.getByText('Changed.').waitFor();
    await this.page.getByRole('dialog').getByRole('button', { name: 'Close' }).first().click();
  }

  /** The path in the page address after its "#". */
  async route() {
    return this.page.evaluate(() => window.location.hash.replace(/^#/, '') || '/');
  }

  async goTo(path) {
    await this.page.evaluate((p) => {
      window.location.hash = p;
    }, path);
  }
}
