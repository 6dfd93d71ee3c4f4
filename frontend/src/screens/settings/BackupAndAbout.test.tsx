// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import type { AboutInfo, BackupOverview, BackupPreview } from '../../bridge/bindings.gen';
import { callsOf, installBridge, refusal, renderWithCache, type Handlers } from '../../testing/fakeBridge';
import { tableText } from '../../testing/tableText';
import { AboutTab } from './AboutTab';
import { BackupTab } from './BackupTab';
import { confirmsRestore } from './RestoreDialog';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

const overview = (over: Partial<BackupOverview> = {}): BackupOverview => ({
  folder: '/data/backups',
  autoBackupEnabled: true,
  secondFolder: '',
  backups: [
    { fileName: 'tandoma-2026-10-09-0815.db', path: '/data/backups/a.db', sizeBytes: 1536, kind: 'auto', takenAt: '2026-10-09 08:15' },
    { fileName: 'copy.db', path: '/data/backups/copy.db', sizeBytes: 2048, kind: 'other', takenAt: null },
  ],
  ...over,
});

const preview: BackupPreview = {
  path: '/data/backups/a.db',
  shopName: 'Ali Autos',
  industry: '',
  schemaVersion: 3,
  invoices: 12,
  deletedInvoices: 0,
  customers: 7,
  products: 40,
  users: 2,
  firstDate: null,
  lastDate: null,
  lastInvoiceAt: null,
  totalSalesPaisa: 1234500,
};

function openBackup(handlers: Handlers) {
  const invoke = installBridge({ list_backups: () => overview(), ...handlers });
  renderWithCache(<BackupTab />);
  return invoke;
}

const message = () => screen.getByTestId('backup-message').textContent;
/** Whether a button takes no press: disabled, or only marked so while it keeps the focus. */
const takesNoPress = (button: HTMLButtonElement) => button.disabled || button.getAttribute('aria-disabled') === 'true';

describe('BackupTab', () => {
  it('lists backups with their time, kind and size; unknown names without a time', async () => {
    openBackup({});
    const rows = tableText(await screen.findByTestId('backups'));
    expect(rows.map((r) => r.slice(0, 4))).toEqual([
      ['tandoma-2026-10-09-0815.db', expect.stringMatching(/ 08:15$/), 'Automatic', '2 KB'],
      ['copy.db', '', 'Other', '2 KB'],
    ]);
    expect(screen.getByText('Folder: /data/backups')).toBeTruthy();
  });

  it('saves the second folder at once and clears it with an empty folder', async () => {
    let stored = overview({ secondFolder: '/media/usb' });
    const invoke = openBackup({
      list_backups: () => stored,
      save_backup_settings: (a) => {
        const input = a.input as { autoBackupEnabled: boolean; backupFolder: string };
        stored = overview({ autoBackupEnabled: input.autoBackupEnabled, secondFolder: input.backupFolder });
        return stored;
      },
    });
    expect((await screen.findByTestId('backup-mirror')).textContent).toBe('/media/usb');
    fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
    await waitFor(() => expect(screen.getByTestId('backup-mirror').textContent).toBe('None'));
    expect(callsOf(invoke, 'save_backup_settings')).toEqual([{ input: { autoBackupEnabled: true, backupFolder: '' } }]);
    expect(screen.queryByRole('button', { name: 'Clear' })).toBeNull();
  });

  it('shows the stored settings again with the error when a change is refused', async () => {
    openBackup({
      save_backup_settings: () => {
        throw refusal('invalid', 'errors.backupFolder');
      },
    });
    const auto = (await screen.findByRole('switch')) as HTMLInputElement;
    fireEvent.click(auto);
    expect(await screen.findByText('That folder does not exist or cannot be written to.')).toBeTruthy();
    expect(auto.checked).toBe(true);
  });

  it('reports each action by its answer; a cancelled folder dialog keeps the last message', async () => {
    let folder: string | null = '/media/usb';
    const invoke = openBackup({
      backup_now: () => '/data/backups/now.db',
      shell_open_dialog: () => folder,
      backup_to_folder: (a) => `${a.folder as string}/copy.db`,
      export_support_bundle: () => {
        throw refusal('invalid', 'errors.backupFolder');
      },
    });
    await screen.findByTestId('backups');
    fireEvent.click(screen.getByRole('button', { name: 'Back up now' }));
    await waitFor(() => expect(message()).toBe('Backup saved: /data/backups/now.db'));
    fireEvent.click(screen.getByRole('button', { name: 'Back up to USB…' }));
    await waitFor(() => expect(message()).toBe('Backup saved: /media/usb/copy.db'));
    folder = null;
    fireEvent.click(screen.getByRole('button', { name: 'Back up to USB…' }));
    await waitFor(() => expect(callsOf(invoke, 'shell_open_dialog')).toHaveLength(2));
    expect(message()).toBe('Backup saved: /media/usb/copy.db');
    folder = '/nowhere';
    fireEvent.click(screen.getByRole('button', { name: 'Save support files…' }));
    await waitFor(() => expect(message()).toBe('That folder does not exist or cannot be written to.'));
    // Each backup written reloaded the list: the first load and one per copy.
    expect(callsOf(invoke, 'list_backups').length).toBeGreaterThanOrEqual(3);
  });

  it('restores only after RESTORE is typed, then restarts', async () => {
    const invoke = openBackup({ restore_preview: () => preview, restore_backup: () => preview, shell_restart: () => null });
    fireEvent.click((await screen.findAllByRole('button', { name: 'Restore…' }))[0]);
    const dialog = await screen.findByRole('dialog');
    expect(within(dialog).getByTestId('preview-shop').textContent).toBe('Ali Autos');
    expect(within(dialog).getByTestId('preview-customers').textContent).toBe('7');
    const confirm = within(dialog).getByRole('button', { name: 'Restore and restart' }) as HTMLButtonElement;
    expect(confirm.disabled).toBe(true);
    fireEvent.change(within(dialog).getByLabelText('Type RESTORE to confirm'), { target: { value: ' restore ' } });
    expect(confirm.disabled).toBe(false);
    fireEvent.click(confirm);
    const busy = await within(dialog).findByText('Restoring… the app will restart.');
    // The box and the button are disabled by now: the focus is on the notice, not the page's body.
    await waitFor(() => expect(document.activeElement).toBe(busy));
    await waitFor(() => expect(callsOf(invoke, 'shell_restart')).toHaveLength(1));
    expect(callsOf(invoke, 'restore_backup')).toEqual([{ path: '/data/backups/a.db' }]);
  });

  it('holds every restore button while a backup is checked, so a second click starts no second check', async () => {
    let answer: (p: BackupPreview) => void = () => {};
    const invoke = openBackup({ restore_preview: () => new Promise<BackupPreview>((resolve) => (answer = resolve)) });
    const rowButtons = await screen.findAllByRole('button', { name: 'Restore…' });
    fireEvent.click(rowButtons[0]);
    const held = [...rowButtons, screen.getByRole('button', { name: 'Restore from a file…' })] as HTMLButtonElement[];
    await waitFor(() => expect(held.every((b) => b.disabled)).toBe(true));
    fireEvent.click(rowButtons[1]);
    answer(preview);
    expect(await screen.findByRole('dialog')).toBeTruthy();
    expect(callsOf(invoke, 'restore_preview')).toEqual([{ path: '/data/backups/a.db' }]);
    expect(held.every((b) => !b.disabled)).toBe(true);
  });

  it.each<[string, 'backup_now' | 'backup_to_folder' | 'export_support_bundle', string]>([
    ['Back up now', 'backup_now', 'Backup saved: /data/backups/now.db'],
    ['Back up to USB…', 'backup_to_folder', 'Backup saved: /data/backups/now.db'],
    [
      'Save support files…',
      'export_support_bundle',
      'Support files saved in /data/backups/now.db. They contain logs and counts only, no customer data.',
    ],
  ])('holds "%s" while its copy is written, so a second click writes no second copy', async (label, command, saved) => {
    let answer: (path: string) => void = () => {};
    const invoke = openBackup({
      shell_open_dialog: () => '/media/usb',
      [command]: () => new Promise<string>((resolve) => (answer = resolve)),
    });
    await screen.findByTestId('backups');
    const button = screen.getByRole('button', { name: label }) as HTMLButtonElement;
    fireEvent.click(button);
    await waitFor(() => expect(callsOf(invoke, command)).toHaveLength(1));
    expect(takesNoPress(button)).toBe(true);
    fireEvent.click(button);
    answer('/data/backups/now.db');
    await waitFor(() => expect(message()).toBe(saved));
    expect(takesNoPress(button)).toBe(false);
    expect(callsOf(invoke, command)).toHaveLength(1);
  });

  it.each([
    ['refused', () => Promise.reject('shell call shell_restart is not allowed')],
    ['not served', undefined],
  ])('says the backup waits for the next start, never an error, when the restart is %s', async (_how, restart) => {
    const invoke = openBackup({ restore_preview: () => preview, restore_backup: () => preview, ...(restart ? { shell_restart: restart } : {}) });
    fireEvent.click((await screen.findAllByRole('button', { name: 'Restore…' }))[0]);
    const dialog = await screen.findByRole('dialog');
    fireEvent.change(within(dialog).getByLabelText('Type RESTORE to confirm'), { target: { value: 'RESTORE' } });
    fireEvent.click(within(dialog).getByRole('button', { name: 'Restore and restart' }));
    expect((await within(dialog).findByTestId('restore-staged')).textContent).toMatch(/when the app is next started/);
    expect(within(dialog).queryByText(/Something went wrong/)).toBeNull();
    expect(within(dialog).queryByText('Restoring… the app will restart.')).toBeNull();
    expect(callsOf(invoke, 'restore_backup')).toHaveLength(1);
    // Staged once: no second restore from the same dialog.
    expect((within(dialog).getByRole('button', { name: 'Restore and restart' }) as HTMLButtonElement).disabled).toBe(true);
  });

  it.each([
    ['RESTORE', true],
    ['  restore  ', true],
    ['restor', false],
    ['', false],
  ])('the typed text %j confirms: %s', (typed, ok) => {
    expect(confirmsRestore(typed)).toBe(ok);
  });
});

const about: AboutInfo = {
  appVersion: '1.0.3',
  schemaVersion: 9,
  dataDir: '/home/shop/.local/share/tandoma',
  dbSizeBytes: 1572864,
  invoices: 12,
  customers: 7,
  products: 40,
  firstDate: null,
  lastDate: null,
};

describe('AboutTab', () => {
  it('shows the figures and repairs stock, then checks again', async () => {
    let mismatches = 250;
    const invoke = installBridge({
      about: () => about,
      // A page of the list: the count comes from its total, not from the rows sent.
      stock_check: ({ limit, offset }) => ({
        rows: Array.from({ length: Math.max(0, Math.min(Number(limit), mismatches - Number(offset))) }, (_, i) => ({
          variantId: i,
          warehouseId: 1,
          batchId: null,
          levelMilli: 1,
          logMilli: 0,
        })),
        total: mismatches,
      }),
      recount_stock: () => {
        mismatches = 0;
        return 250;
      },
    });
    renderWithCache(<AboutTab />);
    expect((await screen.findByTestId('app-version')).textContent).toBe('1.0.3');
    expect(screen.getByText('1.5 MB')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Check stock' }));
    expect(await screen.findByText('250 stock levels do not match their history (changed outside the app).')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Recount from history' }));
    expect(await screen.findByText('Repaired 250 levels; stock now matches its history.')).toBeTruthy();
    expect(callsOf(invoke, 'stock_check')).toEqual([
      { limit: 1, offset: 0 },
      { limit: 1, offset: 0 },
    ]);
  });

  it.each([
    [
      { databaseOk: true, databaseMessage: '', audit: { ok: true, checked: 1, firstBadId: null }, keptCopies: [] },
      ['Database is healthy and the audit log is intact (1 entry checked).'],
    ],
    [
      { databaseOk: false, databaseMessage: 'page 4 damaged', audit: { ok: false, checked: 9, firstBadId: 5 }, keptCopies: [] },
      ['Database problem: page 4 damaged', 'The audit log was changed outside the app (first changed entry: #5).'],
    ],
    // Sound pages and chain, but kept totals that had drifted from their records: a fault of the file.
    [
      {
        databaseOk: true,
        databaseMessage: 'ok',
        audit: { ok: true, checked: 4, firstBadId: null },
        keptCopies: ['stock_figures', 'sales_line_days'],
      },
      [
        'Totals kept beside the records did not match them (changed outside the app) and were rebuilt from the records: stock figures, daily sales totals.',
      ],
    ],
  ])('reads the integrity report %#', async (report, texts) => {
    installBridge({ about: () => about, check_integrity: () => report });
    renderWithCache(<AboutTab />);
    fireEvent.click(screen.getByRole('button', { name: 'Verify integrity' }));
    for (const text of texts) expect(await screen.findByText(text)).toBeTruthy();
    if (report.keptCopies.length > 0) {
      expect(screen.queryByText(/Database is healthy/)).toBeNull();
      expect(screen.getByRole('alert').className).toMatch(/destructive/);
    }
  });
});
