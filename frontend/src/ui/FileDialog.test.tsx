// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../i18n/i18n';
import type { FolderEntry, FolderListing, ListFolderArgs } from '../bridge/bindings.gen';
import { callsOf, installBridge } from '../testing/fakeBridge';
import { FileDialog, type FileDialogRequest } from './FileDialog';
import { openFileDialog, pickFolder, saveFileDialog } from './shell';

afterEach(() => {
  cleanup();
  delete window.__BROWSER_BRIDGE__;
  delete window.__TDM_IPC__;
  window.localStorage.clear();
});

const file = (name: string, size = 10): FolderEntry => ({ name, folder: false, size, modified: 1_765_800_000 });
const folder = (name: string): FolderEntry => ({ name, folder: true, size: 0, modified: 1_765_800_000 });

/** A small disk: each folder's entries; a path that is a file; everything else is missing. */
const disk: Record<string, FolderEntry[]> = {
  '/home/shop/Documents': [folder('Backups'), file('old.csv'), file('sales.csv')],
  '/home/shop/Documents/Backups': [file('shop.db', 4096)],
  '/home/shop': [folder('Documents')],
};

function fakeListFolder({ path = '' }: ListFolderArgs): Promise<FolderListing> {
  const at = path === '' ? '/home/shop/Documents' : path.replace(/\/$/, '');
  const entries = disk[at];
  if (entries) {
    const parent = at.slice(0, at.lastIndexOf('/')) || '/';
    return Promise.resolve({ folder: at, parent, entries, more: false });
  }
  const parentEntries = disk[at.slice(0, at.lastIndexOf('/'))] ?? [];
  const isFile = parentEntries.some((e) => !e.folder && e.name === at.slice(at.lastIndexOf('/') + 1));
  return Promise.reject(
    isFile ? { code: 'not_a_folder', messageKey: 'fileDialog.notAFolder' } : { code: 'not_found', messageKey: 'fileDialog.notFound' },
  );
}

function show(request: FileDialogRequest) {
  const onDone = vi.fn();
  const listFolder = vi.fn(fakeListFolder);
  render(<FileDialog {...request} listFolder={listFolder} onDone={onDone} />);
  return { onDone, listFolder };
}

const pathBox = () => screen.getByLabelText('Folder') as HTMLInputElement;
const options = () => within(screen.getByRole('listbox')).getAllByRole('option');

async function listed(path: string) {
  await waitFor(() => expect(pathBox().value).toBe(path));
}

describe('FileDialog', () => {
  it('opens in the start folder and moves by keyboard: Enter in the path box, ArrowDown into the list', async () => {
    const { onDone, listFolder } = show({ kind: 'open', extensions: ['db'] });
    await listed('/home/shop/Documents');
    expect(listFolder).toHaveBeenCalledWith({ path: '', extensions: ['db'] });
    expect(options().map((o) => o.textContent)).toEqual([
      expect.stringContaining('Up one folder'),
      expect.stringContaining('Backups'),
      expect.stringContaining('old.csv'),
      expect.stringContaining('sales.csv'),
    ]);

    fireEvent.change(pathBox(), { target: { value: '/home/shop' } });
    fireEvent.keyDown(pathBox(), { key: 'Enter' });
    // The box holds the typed path before the folder is read: wait for the folder's own entries.
    await waitFor(() =>
      expect(options().map((o) => o.textContent)).toEqual([expect.stringContaining('Up one folder'), expect.stringContaining('Documents')]),
    );

    fireEvent.keyDown(pathBox(), { key: 'ArrowDown' });
    expect(document.activeElement).toBe(options()[0]);
    fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowDown' });
    expect(document.activeElement?.textContent).toContain('Documents');
    fireEvent.keyDown(document.activeElement as Element, { key: 'Enter' });
    await listed('/home/shop/Documents');

    fireEvent.keyDown(pathBox(), { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement as Element, { key: 'Enter' });
    await listed('/home/shop/Documents/Backups');
    fireEvent.keyDown(pathBox(), { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowDown' });
    expect((screen.getByLabelText('File name') as HTMLInputElement).value).toBe('shop.db');
    fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowUp' });
    fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowUp' });
    expect(document.activeElement).toBe(pathBox());

    fireEvent.keyDown(pathBox(), { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement as Element, { key: 'ArrowDown' });
    fireEvent.keyDown(document.activeElement as Element, { key: 'Enter' });
    expect(onDone).toHaveBeenCalledWith('/home/shop/Documents/Backups/shop.db');
  });

  it('shows why a typed path cannot be listed and keeps the listing', async () => {
    show({ kind: 'folder' });
    await listed('/home/shop/Documents');
    fireEvent.change(pathBox(), { target: { value: '/nowhere' } });
    fireEvent.keyDown(pathBox(), { key: 'Enter' });
    expect((await screen.findByRole('alert')).textContent).toBe('There is no folder at this path.');
    expect(options().length).toBe(4);
  });

  it('keeps the folder typed while the start folder was still being listed', async () => {
    let finishStart: () => void = () => undefined;
    const listFolder = vi.fn((args: ListFolderArgs) =>
      args.path === '' ? new Promise<FolderListing>((done) => (finishStart = () => void fakeListFolder(args).then(done))) : fakeListFolder(args),
    );
    render(<FileDialog kind="open" listFolder={listFolder} onDone={vi.fn()} />);
    fireEvent.change(pathBox(), { target: { value: '/home/shop' } });
    fireEvent.keyDown(pathBox(), { key: 'Enter' });
    await listed('/home/shop');
    await act(async () => finishStart());
    expect(pathBox().value).toBe('/home/shop');
    expect(options().map((o) => o.textContent)).toEqual([expect.stringContaining('Up one folder'), expect.stringContaining('Documents')]);
  });

  it('keeps a path typed before the start folder arrives, for the Enter that follows', async () => {
    let finishStart: () => void = () => undefined;
    const listFolder = vi.fn((args: ListFolderArgs) =>
      args.path === '' ? new Promise<FolderListing>((done) => (finishStart = () => void fakeListFolder(args).then(done))) : fakeListFolder(args),
    );
    render(<FileDialog kind="open" listFolder={listFolder} onDone={vi.fn()} />);
    fireEvent.change(pathBox(), { target: { value: '/home/shop' } });
    await act(async () => finishStart());
    await waitFor(() => expect(screen.getByTestId('file-dialog').getAttribute('data-folder')).toBe('/home/shop/Documents'));
    expect(pathBox().value).toBe('/home/shop');
    fireEvent.keyDown(pathBox(), { key: 'Enter' });
    await waitFor(() => expect(screen.getByTestId('file-dialog').getAttribute('data-folder')).toBe('/home/shop'));
  });

  it('chooses the folder it shows, listing folders alone', async () => {
    const { onDone, listFolder } = show({ kind: 'folder' });
    await listed('/home/shop/Documents');
    expect(listFolder).toHaveBeenCalledWith({ path: '', extensions: [] });
    fireEvent.click(screen.getByRole('option', { name: /Backups/ }));
    await listed('/home/shop/Documents/Backups');
    fireEvent.click(screen.getByRole('button', { name: 'Choose this folder' }));
    expect(onDone).toHaveBeenCalledWith('/home/shop/Documents/Backups');
  });

  it('saves a new name at once, and asks before replacing a file; Esc takes back only the question', async () => {
    const { onDone } = show({ kind: 'save', proposedName: 'sales.csv' });
    await listed('/home/shop/Documents');
    const name = screen.getByLabelText('File name') as HTMLInputElement;
    expect(name.value).toBe('sales.csv');
    expect(document.activeElement).toBe(name);

    fireEvent.keyDown(name, { key: 'Enter' });
    const question = await screen.findByText('“sales.csv” is already in this folder. Replace it?');
    expect(onDone).not.toHaveBeenCalled();
    fireEvent.keyDown(question, { key: 'Escape' });
    await waitFor(() => expect(screen.queryByText(/Replace it\?/)).toBeNull());
    expect(screen.getByRole('dialog')).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    fireEvent.click(await screen.findByRole('button', { name: 'Replace' }));
    expect(onDone).toHaveBeenCalledExactlyOnceWith('/home/shop/Documents/sales.csv');
  });

  it('saves under a name that is not there yet without asking', async () => {
    const { onDone } = show({ kind: 'save', proposedName: 'sales.csv' });
    await listed('/home/shop/Documents');
    fireEvent.change(screen.getByLabelText('File name'), { target: { value: 'sales-2.csv' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(onDone).toHaveBeenCalledWith('/home/shop/Documents/sales-2.csv'));
  });

  it.each([
    ['Esc', () => fireEvent.keyDown(pathBox(), { key: 'Escape' })],
    ['Cancel', () => fireEvent.click(screen.getByRole('button', { name: 'Cancel' }))],
    ['the ×', () => fireEvent.click(screen.getByRole('button', { name: 'Close' }))],
  ])('answers null once when left with %s', async (_how, leave) => {
    const { onDone } = show({ kind: 'open' });
    await listed('/home/shop/Documents');
    leave();
    expect(onDone).toHaveBeenCalledExactlyOnceWith(null);
  });
});

describe('the shell dialogs in browser mode', () => {
  it('show the page’s dialog, list through shell_list_folder and never ask for the window’s', async () => {
    window.__BROWSER_BRIDGE__ = true;
    const invoke = installBridge({ shell_list_folder: (args) => fakeListFolder(args as unknown as ListFolderArgs) });

    const saving = saveFileDialog({ defaultPath: 'report.csv', filters: [{ name: 'CSV', extensions: ['CSV'] }] });
    await listed('/home/shop/Documents');
    expect(callsOf(invoke, 'shell_list_folder')[0]).toEqual({ path: '', extensions: ['csv'] });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    expect(await saving).toBe('/home/shop/Documents/report.csv');
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    const opening = openFileDialog({ multiple: true });
    await listed('/home/shop/Documents');
    fireEvent.doubleClick(screen.getByRole('option', { name: /old\.csv/ }));
    expect(await opening).toEqual(['/home/shop/Documents/old.csv']);

    const picking = pickFolder();
    await listed('/home/shop/Documents');
    await act(async () => fireEvent.keyDown(pathBox(), { key: 'Escape' }));
    expect(await picking).toBeNull();

    expect(invoke.mock.calls.map(([name]) => name).filter((n) => n !== 'shell_list_folder')).toEqual([]);
  });

  it('open each kind of file in the folder it was last chosen in, and the start folder once that is gone', async () => {
    window.__BROWSER_BRIDGE__ = true;
    installBridge({ shell_list_folder: (args) => fakeListFolder(args as unknown as ListFolderArgs) });
    const backupFile = { directory: false, multiple: false, filters: [{ name: 'Backup', extensions: ['db'] }] };
    const closed = () => waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());

    // A restore chosen from the Backups folder.
    let opening = openFileDialog(backupFile);
    await listed('/home/shop/Documents');
    fireEvent.click(screen.getByRole('option', { name: /Backups/ }));
    await listed('/home/shop/Documents/Backups');
    fireEvent.doubleClick(screen.getByRole('option', { name: /shop\.db/ }));
    expect(await opening).toBe('/home/shop/Documents/Backups/shop.db');
    await closed();

    // A folder picked for a backup to the stick.
    const picking = pickFolder();
    await listed('/home/shop/Documents');
    fireEvent.change(pathBox(), { target: { value: '/home/shop' } });
    fireEvent.keyDown(pathBox(), { key: 'Enter' });
    // The box holds the typed path at once; the listing comes after.
    await waitFor(() => expect(screen.getByTestId('file-dialog').dataset.folder).toBe('/home/shop'));
    fireEvent.click(screen.getByRole('button', { name: 'Choose this folder' }));
    expect(await picking).toBe('/home/shop');
    await closed();

    // The next restore opens where the last one came from, the next folder where the last was
    // picked; an export of another kind still opens in the start folder.
    opening = openFileDialog(backupFile);
    await listed('/home/shop/Documents/Backups');
    fireEvent.keyDown(pathBox(), { key: 'Escape' });
    expect(await opening).toBeNull();
    await closed();
    const picking2 = pickFolder();
    await listed('/home/shop');
    fireEvent.keyDown(pathBox(), { key: 'Escape' });
    expect(await picking2).toBeNull();
    await closed();
    const saving = saveFileDialog({ defaultPath: 'report.csv', filters: [{ name: 'CSV', extensions: ['csv'] }] });
    await listed('/home/shop/Documents');
    fireEvent.keyDown(pathBox(), { key: 'Escape' });
    expect(await saving).toBeNull();
    await closed();

    // A remembered folder that has gone (the stick taken out) gives way to the start folder.
    window.localStorage.setItem('tdm.dialogFolders', JSON.stringify({ db: '/media/usb/gone' }));
    opening = openFileDialog(backupFile);
    await listed('/home/shop/Documents');
    expect(screen.queryByRole('alert')).toBeNull();
    fireEvent.keyDown(pathBox(), { key: 'Escape' });
    expect(await opening).toBeNull();
  });
});
