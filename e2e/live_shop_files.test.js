// The shop's own files chosen where a backup or an import is expected, on the real program in
// browser mode: the database's shared memory, and a hard link to it named like a backup, are
// refused unopened, the program keeps its lock on the file, and an outside sqlite3 writing and
// checkpointing beside the trade changes nothing for the program. A restore preview used to open
// the file as a database; its close dropped the program's lock, the outside connection then took
// the file for unused and truncated the memory the program had mapped: SIGBUS at the next sale.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { linkSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { stockProduct } from './support/products.js';
import { cashSale } from './support/sales.js';
import { openNewShop } from './support/shop.js';

const owner = { name: 'Imran Khan', username: 'imran', pin: '1234' };

const database = (app) => join(app.home, 'data', 'pk.tandoma.app', 'tdm.db');

/**
 * Whether process `pid` holds a POSIX lock on `file`, as /proc/locks tells it: a line names the file
 * by its device's major and minor numbers in hexadecimal and its inode ("08:02:1311"); a waiter's
 * line ("1: -> POSIX ...") holds nothing.
 */
function holdsLock(pid, file) {
  const { dev, ino } = statSync(file, { bigint: true });
  const hex = (n) => n.toString(16).padStart(2, '0');
  const major = ((dev >> 8n) & 0xfffn) | ((dev >> 32n) & ~0xfffn);
  const minor = (dev & 0xffn) | ((dev >> 12n) & ~0xffn);
  const named = `${hex(major)}:${hex(minor)}:${ino}`;
  return readFileSync('/proc/locks', 'utf8')
    .split('\n')
    .map((line) => line.trim().split(/\s+/))
    .some(([, kind, , , holder, held]) => kind === 'POSIX' && holder === String(pid) && held === named);
}

/** Runs `sql` in a sqlite3 process of its own on `file`; answers its output. */
function sqlite(file, sql) {
  const run = spawnSync('sqlite3', [file], { input: `.timeout 10000\n${sql}\n`, encoding: 'utf8' });
  assert.equal(run.status, 0, `sqlite3 failed: ${run.stderr}`);
  return run.stdout.trim();
}

/** sqlite(), while the test goes on beside it; resolves once the process has ended well. */
function sqliteBeside(file, sql) {
  return new Promise((resolve, reject) => {
    const child = spawn('sqlite3', [file], { stdio: ['pipe', 'ignore', 'pipe'] });
    let said = '';
    child.stderr.on('data', (chunk) => (said += chunk));
    child.on('error', reject);
    child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`sqlite3 ended with ${code}: ${said}`))));
    child.stdin.end(`.timeout 10000\n${sql}\n`);
  });
}

test('the shared memory chosen as a backup is refused unopened, and an outside writer beside the trade harms nothing', async () => {
  const { app, browser, invokes } = await openNewShop({ shopName: 'Ali Store', industry: 'general_store', owner });
  const elsewhere = mkdtempSync(join(tmpdir(), 'tdm-chosen-'));
  try {
    const settings = await invokes.must('invoice_settings');
    await invokes.must('save_invoice_settings', { input: { ...settings, sellZeroStock: true, autoPrint: false } });
    const oil = await invokes.must('save_product', {
      id: null,
      input: { data: stockProduct({ name: 'Cooking oil 5L', code: 'CO5', retailPricePaisa: 250_000 }), image: { kind: 'keep' } },
    });
    const sell = () => invokes.must('save_invoice', { draft: cashSale(oil.variantId, 250_000) });
    await sell();

    const pid = app.child.pid;
    const shm = database(app) + '-shm';
    const namedLikeABackup = join(elsewhere, 'tdm-2026-01-01-0100.db');
    linkSync(shm, namedLikeABackup);
    assert.ok(holdsLock(pid, shm), 'the program holds its lock on the shared memory');

    // Legend: command, arguments.
    const chosen = [
      ['restore_preview', { path: shm }],
      ['restore_preview', { path: namedLikeABackup }],
      ['restore_backup', { path: namedLikeABackup }],
      ['preview_product_import', { path: namedLikeABackup }],
      ['preview_branch_transfer', { path: database(app) + '-wal' }],
    ];
    for (const [name, args] of chosen) {
      const answer = await invokes.run(name, args);
      assert.equal(answer.error?.messageKey, 'errors.exportShopFile', `${name} ${args.path}: ${JSON.stringify(answer)}`);
      assert.ok(holdsLock(pid, shm), `the lock is kept after ${name} of ${args.path}`);
    }

    // The outside program writes and checkpoints while the counter sells.
    const outside = async () => {
      for (let i = 0; i < 5; i += 1) {
        await sqliteBeside(database(app), 'UPDATE shop_settings SET shop_name = shop_name WHERE id = 1;\nPRAGMA wal_checkpoint(TRUNCATE);');
      }
    };
    const trade = async () => {
      for (let i = 0; i < 10; i += 1) await sell();
    };
    await Promise.all([outside(), trade()]);

    assert.equal(app.child.exitCode, null, 'the program still runs');
    assert.equal(app.child.signalCode, null, 'the program still runs');
    assert.ok(holdsLock(pid, shm), 'the lock is still held');
    assert.equal(sqlite(database(app), 'SELECT count(*) FROM invoices;'), '11', 'every sale answered is in the file');
    assert.equal(sqlite(database(app), "SELECT count(*) FROM audit_log WHERE action = 'restore_requested';"), '0');
  } finally {
    rmSync(elsewhere, { recursive: true, force: true });
    await browser?.close();
    await app?.stop();
  }
});
