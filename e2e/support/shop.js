// A new shop in the program's browser mode: set up through the wizard and signed in as its owner,
// in a page of the counter's window size and the shop's time zone.
import { startApp, startBrowser } from './app.js';
import { Invokes } from '../pages/invokes.js';
import { SetupWizard } from '../pages/setupWizard.js';
import { SignIn } from '../pages/signIn.js';
import { Shell } from '../pages/shell.js';

/**
 * Starts the program (on the folders under `home` when given), sets the shop up in a new page of
 * `browser` and signs the owner in at home.
 * A set-up that fails stops the program again: a test file whose before hook failed gets no `app`
 * to stop, and the program's pipes would keep its process waiting for ever.
 */
export async function setUpShop(browser, { shopName, industry, owner, home }) {
  const app = await startApp({ home });
  try {
    const context = await browser.newContext({ timezoneId: 'Asia/Karachi', locale: 'en-US', viewport: { width: 1366, height: 768 } });
    const page = await context.newPage();
    const invokes = new Invokes(page);
    await page.goto(app.launchUrl);
    await invokes.watch();
    const wizard = new SetupWizard(page);
    await wizard.complete({ shopName, industry, owner });
    await wizard.start();
    const signIn = new SignIn(page);
    await signIn.waitForPinFor(owner.name);
    await signIn.typePin(owner.pin);
    await new Shell(page).waitForHome(owner.name);
    return { app, page, invokes };
  } catch (e) {
    await app.stop();
    throw e;
  }
}

/** The same in a browser of its own, closed again when the set-up fails (as the program is). */
export async function openNewShop(shop) {
  const browser = await startBrowser();
  try {
    return { browser, ...(await setUpShop(browser, shop)) };
  } catch (e) {
    await browser.close();
    throw e;
  }
}
