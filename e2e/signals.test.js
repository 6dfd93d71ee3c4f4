// Browser mode ended or restarted while a shop works, on the real program: a sale in flight when
// SIGTERM comes is answered and kept, and a command sent once the close has begun is refused as
// closing; launches made all through a restore's restart hand over to the restarted program, which
// comes back on the restored shop at the tab's address, the only copy running; once Ctrl+C has
// closed the program, the open tab says so and how to start it again.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import http from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { exited, outputDir, program } from './support/app.js';
import { Shell } from './pages/shell.js';
import { stockProduct } from './support/products.js';
import { cashSale } from './support/sales.js';
import { openNewShop } from './support/shop.js';
import { pause, waitFor } from './support/waiting.js';

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const database = (app) => join(app.home, 'data', 'pk.tandoma.app', 'tdm.db');
const logText = (app) => readFileSync(join(app.home, 'state', 'pk.tandoma.app', 'logs', 'Tandoma.log'), 'utf8');

/** Waits until the program's log holds `text`; fails after a minute (a guard against a hang). */
function logShows(app, text) {
  return waitFor(() => logText(app).includes(text), `the log to say "${text}"`, { every: 5 });
}

/** The launch cookie the page holds, for requests made beside it. */
async function tokenOf(page) {
  return (await page.context().cookies()).find((c) => c.name === 'tdm_token').value;
}

/**
 * A command sent on a connection of its own, as the page's bridge sends it. `sent` resolves with
 * the connection's local port once the request is with the kernel; `answer` with {status, body},
 * or rejects when the connection ends without one.
 */
function invokeBeside(app, token, name, args) {
  const body = JSON.stringify(args);
  const url = new URL(app.origin);
  const request = http.request({
    host: '127.0.0.1',
    port: url.port,
    method: 'POST',
    path: '/invoke/' + name,
    agent: false,
    headers: { Host: url.host, Origin: app.origin, Cookie: `tdm_token=${token}`, 'Content-Type': 'application/json', 'Content-Length': Buffer.byteLength(body) },
  });
  const answer = new Promise((resolve, reject) => {
    request.on('response', (response) => {
      let text = '';
      response.setEncoding('utf8');
      response.on('data', (chunk) => (text += chunk));
      response.on('end', () => resolve({ status: response.statusCode, body: text }));
    });
    request.on('error', reject);
  });
  const sent = new Promise((resolve) => request.on('finish', () => resolve(request.socket.localPort)));
  request.end(body);
  return { sent, answer };
}

/** Whether the program has read everything that arrived on the connection from `clientPort`. */
function programHasRead(serverPort, clientPort) {
  const at = (port) => `0100007F:${port.toString(16).toUpperCase().padStart(4, '0')}`;
  for (const line of readFileSync('/proc/net/tcp', 'utf8').split('\n').slice(1)) {
    const [, local, remote, , queues] = line.trim().split(/\s+/);
    if (local === at(serverPort) && remote === at(clientPort)) return parseInt(queues.split(':')[1], 16) === 0;
  }
  return false;
}

/**
 * Holds the database's write lock from a process of its own until `release()`. The holder ends
 * killed, never closing its connection: a connection of another program that closes removes the
 * `-wal` and `-shm` it takes for unused, under the running program.
 */
async function holdWrites(file) {
  const holder = spawn('sqlite3', [file], { stdio: ['pipe', 'pipe', 'inherit'] });
  let said = '';
  const saying = (word) =>
    new Promise((resolve, reject) => {
      const look = () => said.includes(word) && resolve();
      holder.stdout.on('data', (chunk) => {
        said += chunk;
        look();
      });
      holder.on('exit', (code) => reject(new Error('sqlite3 ended with ' + code)));
      look();
    });
  holder.stdin.write(".timeout 10000\nBEGIN IMMEDIATE;\nSELECT 'held';\n");
  await saying('held');
  return {
    release: async () => {
      holder.stdin.write("COMMIT;\nSELECT 'released';\n");
      await saying('released');
      const ended = exited(holder);
      holder.kill('SIGKILL');
      await ended;
    },
  };
}

test('a sale in flight when SIGTERM comes is answered and kept; a command sent while the program closes is refused as closing', async () => {
  const { app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Store', industry: 'general_store', owner });
  try {
    const settings = await invokes.must('invoice_settings');
    await invokes.must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
    const oil = await invokes.must('save_product', {
      id: null,
      input: { data: stockProduct({ name: 'Cooking oil 5L', code: 'CO5', retailPricePaisa: 250_000 }), image: { kind: 'keep' } },
    });
    const token = await tokenOf(page);
    const port = Number(new URL(app.origin).port);

    // The sale is held inside the program (its write waits for the lock) until the close has begun.
    const hold = await holdWrites(database(app));
    let sale;
    let late;
    const ended = exited(app.child);
    try {
      sale = invokeBeside(app, token, 'save_invoice', { draft: cashSale(oil.variantId, 250_000) });
      const clientPort = await sale.sent;
      for (const end = Date.now() + 60_000; !programHasRead(port, clientPort); await pause(1)) {
        assert.ok(Date.now() < end, 'the program never read the sale');
      }
      app.child.kill('SIGTERM');
      await logShows(app, 'SIGTERM: closing');
      late = await invokeBeside(app, token, 'app_status', {}).answer;
    } finally {
      await hold.release();
    }
    const answered = await sale.answer;

    assert.deepEqual(late, { status: 200, body: JSON.stringify({ refused: 'the program is closing' }) });
    assert.equal(answered.status, 200);
    const saved = JSON.parse(answered.body).ok;
    assert.ok(saved?.invoice?.id, 'the sale was answered ok: ' + answered.body);
    assert.equal(await ended, 0);
    const kept = spawnSync('sqlite3', [database(app), `SELECT count(*) FROM invoices WHERE id = ${Number(saved.invoice.id)}`], { encoding: 'utf8' });
    assert.equal(kept.stdout.trim(), '1', 'the answered sale is in the file');
    assert.match(logText(app), /automatic backup \(app close\)/);
  } finally {
    await browser.close();
    await app.stop();
  }
});

test("launches all through a restore's restart hand over to the restarted program, which comes back on the restored shop", async () => {
  const { app, browser, page, invokes } = await openNewShop({ shopName: 'Ali Lube', industry: 'oil_change', owner });
  const launches = [];
  try {
    const backup = await invokes.must('backup_now');
    await invokes.must('restore_backup', { path: backup });
    const token = await tokenOf(page);
    const restarting = logText(app).length;
    assert.deepEqual(await invokes.run('shell_restart'), { ok: null });

    // The tab asks until the restarted program answers it, as the page does.
    let back = false;
    const asking = (async () => {
      for (const end = Date.now() + 120_000; !back && Date.now() < end; await pause(20)) {
        try {
          const status = await invokeBeside(app, token, 'app_status', {}).answer;
          back = status.status === 200 && 'ok' in JSON.parse(status.body);
        } catch {
          // The old program's port ended this connection; the next asks again.
        }
      }
    })();
    // Meanwhile launches at every moment, a few at a time: while the old program closes (they wait
    // for it, asking for the folder every 50 ms), across its exec, and while the new one applies
    // the restore.
    const env = { ...process.env, XDG_DATA_HOME: join(app.home, 'data'), XDG_STATE_HOME: join(app.home, 'state') };
    while (!back && launches.length < 90) {
      for (let i = 0; i < 3; i++) {
        const child = spawn(program, ['--browser'], { env, stdio: ['ignore', 'pipe', 'ignore'] });
        const launch = { child, said: '', at: logText(app).length, ended: new Promise((done) => child.on('close', done)) };
        child.stdout.on('data', (chunk) => (launch.said += chunk));
        launches.push(launch);
      }
      await pause(20);
    }
    await asking;
    assert.ok(back, 'the restarted program never answered the tab');

    for (const launch of launches) {
      const timer = setTimeout(() => launch.child.kill('SIGKILL'), 60_000);
      const code = await launch.ended;
      clearTimeout(timer);
      assert.equal(code, 0, 'a launch took the shop: ' + launch.said);
      assert.match(launch.said, /already running/);
    }
    assert.equal(app.child.exitCode, null, 'the restarted program runs on');
    const log = logText(app).slice(restarting);
    assert.match(log, /restored database from .+\.db/);
    assert.ok(log.includes('restarting\n'));
    const execAt = restarting + log.indexOf('restarting\n');
    console.log(`${launches.length} launches, ${launches.filter((l) => l.at > execAt).length} after the exec`);
    assert.ok(launches.some((l) => l.at > execAt), 'no launch came after the exec');
    const restored = await invokeBeside(app, token, 'app_status', {}).answer;
    assert.equal(restored.status, 200);
  } finally {
    for (const launch of launches) launch.child.kill('SIGKILL');
    await browser.close();
    await app.stop();
  }
});

// The tab used to answer every click after Ctrl+C with "Something went wrong. Please try again; if
// it keeps happening, contact support.", though nothing had gone wrong: the program was closed.
test('after Ctrl+C the open tab says that the program was closed and how to start it again', async () => {
  const { app, browser, page } = await openNewShop({ shopName: 'Ali Store', industry: 'general_store', owner });
  try {
    const ended = exited(app.child);
    app.child.kill('SIGINT');
    assert.equal(await ended, 0);

    await new Shell(page).openUserMenu();
    await page.getByRole('menuitem', { name: 'Change my PIN or password' }).click();
    await page.locator('#cs-current').fill(owner.pin);
    await page.locator('#cs-next').fill('4321');
    await page.locator('#cs-confirm').fill('4321');
    await page.getByRole('dialog').getByRole('button', { name: 'Change my PIN or password' }).click();
    const alert = page.getByRole('dialog').getByRole('alert');
    await alert.waitFor();
    assert.equal(
      await alert.innerText(),
      'Tandoma has been closed, so this could not be done. Start Tandoma again, then open the address it shows.',
    );
    await page.screenshot({ path: join(outputDir, 'program-closed.png') });
  } finally {
    await browser.close();
    await app.stop();
  }
});
