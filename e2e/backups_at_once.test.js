// Backups asked for at the same moment, against the real program in browser mode: several "Back up
// now" sent at once on connections of their own, and more sent as soon as the owner is signed in
// after a start whose own backup was due. Every one answers with a backup of its own that the
// folder lists and the program's own check passes, and no temporary file is left behind.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import http from 'node:http';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, startBrowser, stopProgram } from './support/app.js';
import { stockProduct } from './support/products.js';
import { setUpShop } from './support/shop.js';
import { waitFor } from './support/waiting.js';

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };
// Products with a picture of random bytes (about 0.5 MB each, which do not compress): a shop of
// some 20 MB, whose copy and check at the start take long enough to be asked for a backup during.
const PICTURES = 40;

const home = mkdtempSync(join(tmpdir(), 'tdm-e2e-backups-'));
const backupsFolder = join(home, 'data', 'pk.tandoma.app', 'backups');
const logText = () => readFileSync(join(home, 'state', 'pk.tandoma.app', 'logs', 'Tandoma.log'), 'utf8');

let app;
let browser;
let page;

/** A command sent on a connection of its own, as the page's bridge sends it; answers {status, body}. */
function invoke(origin, cookie, name, args = {}) {
  const body = JSON.stringify(args);
  const url = new URL(origin);
  return new Promise((resolve, reject) => {
    const request = http.request({
      host: '127.0.0.1',
      port: url.port,
      method: 'POST',
      path: '/invoke/' + name,
      agent: false,
      headers: { Host: url.host, Origin: origin, Cookie: cookie, 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) },
    });
    request.on('response', (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => (text += chunk));
      response.on('end', () => resolve({ status: response.statusCode, body: JSON.parse(text) }));
    });
    request.on('error', reject);
    request.end(body);
  });
}

/** The launch address's cookie, then the owner signed in: a caller of commands as the page is. */
async function signedIn(launchUrl) {
  const origin = new URL(launchUrl).origin;
  const launched = await fetch(launchUrl, { redirect: 'manual' });
  const cookie = launched.headers.get('set-cookie').split(';')[0];
  const call = (name, args) => invoke(origin, cookie, name, args);
  const status = await call('app_status');
  const user = status.body.ok.users.find((u) => u.username === owner.username);
  assert.ok('ok' in (await call('login', { userId: user.id, secret: owner.pin })).body);
  return call;
}

/** The program's backups, by path, as `list_backups` gives them. */
async function listed(call) {
  const overview = await call('list_backups');
  assert.ok('ok' in overview.body, JSON.stringify(overview.body));
  return overview.body.ok.backups.map((b) => b.path);
}

/**
 * Every answer is ok with a path of its own; each path is listed and passes the program's own check
 * of a backup (the restore preview); the folder holds nothing but backups.
 */
async function expectSoundCopies(call, answers) {
  const paths = answers.map((a) => {
    assert.equal(a.status, 200);
    assert.ok('ok' in a.body, 'a backup failed: ' + JSON.stringify(a.body));
    return a.body.ok;
  });
  assert.equal(new Set(paths).size, paths.length, 'two backups answered one file: ' + paths.join(', '));
  const inFolder = await listed(call);
  for (const path of paths) {
    assert.ok(inFolder.includes(path), `${path} is not listed`);
    const preview = await call('restore_preview', { path });
    assert.ok('ok' in preview.body, `${path}: ${JSON.stringify(preview.body)}`);
  }
  const leftovers = readdirSync(backupsFolder).filter((name) => !name.endsWith('.db'));
  assert.deepEqual(leftovers, []);
  return paths;
}

/** Removes every backup, so that the folder holds only what the test makes (at most five: none pruned). */
function emptyBackupsFolder() {
  for (const name of readdirSync(backupsFolder)) rmSync(join(backupsFolder, name));
}

before(async () => {
  browser = await startBrowser();
  ({ app, page } = await setUpShop(browser, { shopName: 'Ali Lube', industry: 'oil_change', owner, home }));
  await page.evaluate(
    async ({ n, blank }) => {
      const size = 524_000;
      const bytes = new Uint8Array(size);
      const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
      for (let i = 0; i < n; i += 1) {
        for (let at = 0; at < size; at += 65_536) crypto.getRandomValues(bytes.subarray(at, Math.min(size, at + 65_536)));
        bytes.set(signature, 0);
        let text = '';
        for (let at = 0; at < size; at += 32_768) text += String.fromCharCode(...bytes.subarray(at, at + 32_768));
        const dataUrl = 'data:image/png;base64,' + btoa(text);
        const data = { ...blank, name: `Display item ${i + 1}`, code: `DI${i + 1}`, retailPricePaisa: 100_000 };
        await window.__TDM_IPC__.invoke('save_product', { id: null, input: { data, image: { kind: 'set', dataUrl } } });
      }
    },
    { n: PICTURES, blank: stockProduct({}) },
  );
});

after(async () => {
  await browser?.close();
  if (app) await stopProgram(app.child);
  rmSync(home, { recursive: true, force: true });
});

test('four backups asked for at once each end in a sound, listed backup of their own', async () => {
  // Beside the signed-in page, on its launch cookie.
  const token = (await page.context().cookies()).find((c) => c.name === 'tdm_token').value;
  const call = (name, args) => invoke(app.origin, `tdm_token=${token}`, name, args);
  emptyBackupsFolder();
  const answers = await Promise.all([1, 2, 3, 4].map(() => call('backup_now')));
  await expectSoundCopies(call, answers);
});

test("backups asked for while the start's own backup runs each end in a backup of their own, as does the start's", async () => {
  await stopProgram(app.child);
  // With no backup in the folder, the start takes one at once (and checks it on its own thread).
  emptyBackupsFolder();
  const logged = logText().length;
  app = await startApp({ home });
  const call = await signedIn(app.launchUrl);
  const startsNamed = () => logText().slice(logged).includes('backup checked and named');
  // Sent at once as soon as the owner is signed in, while the start's copy is being written or
  // checked (the sign-in's PIN check takes most of a second, the shop's copy and check more).
  const during = !startsNamed();
  const answers = await Promise.all([1, 2, 3, 4].map(() => call('backup_now')));
  const asked = await expectSoundCopies(call, answers);

  // The start's copy, named once checked, is the fifth: a name of its own, no other's.
  await waitFor(startsNamed, "the start's backup to be checked and named", { every: 20 });
  const named = logText()
    .slice(logged)
    .match(/backup checked and named (.+\.db)/)[1];
  assert.ok(!asked.includes(named), `the start's backup took the name of an answered one: ${named}`);
  const all = await listed(call);
  assert.equal(all.length, 5, all.join(', '));
  assert.ok(all.includes(named));
  assert.doesNotMatch(logText().slice(logged), /startup backup failed|backup check of .+ failed/);
  console.log(during ? "sent while the start's backup ran" : "sent after the start's backup was named");
});
