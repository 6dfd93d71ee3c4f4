// The page comes out of the executable, reaches the native side only through the bridge, and its
// content security policy keeps every other request out.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { startApp, startBrowser, outputDir } from './support/app.js';

let app;
let browser;
let context; // holds the launch cookie after the first page

before(async () => {
  app = await startApp();
  browser = await startBrowser();
  context = await browser.newContext();
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

test('the page loads through the launch address and calls the native side', async () => {
  const page = await context.newPage();
  await page.goto(app.launchUrl);
  assert.equal(new URL(page.url()).pathname, '/');
  const status = await page.evaluate(() => window.__TDM_IPC__.invoke('industry_catalog', {}).then(
    () => 'answered',
    (e) => (typeof e === 'string' ? e : e.code),
  ));
  assert.ok(['answered', 'internal'].includes(status), status);
  await page.screenshot({ path: join(outputDir, 'first-load.png') });
  await page.close();
});

test('the policy refuses requests to other places and inline scripts', async () => {
  const page = await context.newPage();
  await page.goto(app.origin + '/');
  const fetched = await page.evaluate(() =>
    fetch('http://example.com/').then(() => 'sent', () => 'refused'),
  );
  assert.equal(fetched, 'refused');
  const ownOrigin = await page.evaluate(() => fetch('/').then(() => 'sent', () => 'refused'));
  assert.equal(ownOrigin, 'refused');
  const inline = await page.evaluate(() => {
    const s = document.createElement('script');
    s.textContent = 'window.__inlineRan = true';
    document.head.appendChild(s);
    return window.__inlineRan === true;
  });
  assert.equal(inline, false);
  await page.close();
});

test('a page without the launch cookie cannot invoke', async () => {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(app.origin + '/');
  const outcome = await page.evaluate(() =>
    window.__TDM_IPC__.invoke('industry_catalog', {}).then(() => 'answered', (e) => String(e)),
  );
  assert.match(outcome, /HTTP 403/);
  await context.close();
});
