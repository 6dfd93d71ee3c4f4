// The folder each kind of file was last chosen in, so that the page's file dialog opens there the
// next time, as the window's dialogs do: a backup to the USB stick goes back to the stick, an
// import goes back to where the last import came from. Kept in the page's local storage, which a
// restart keeps (the address stays the same).

import type { FileDialogKind } from './FileDialog';

const STORAGE_KEY = 'tdm.dialogFolders';

/** What counts as one kind of file: a folder, or the extensions a dialog offers. */
export function fileKind(kind: FileDialogKind, extensions: string[] | undefined): string {
  if (kind === 'folder') return 'folder';
  return extensions ? [...extensions].sort().join(',') : '*';
}

function stored(): Record<string, string> {
  try {
    const parsed: unknown = JSON.parse(window.localStorage.getItem(STORAGE_KEY) ?? '{}');
    return typeof parsed === 'object' && parsed !== null ? (parsed as Record<string, string>) : {};
  } catch {
    return {};
  }
}

/** The folder a file of this kind was last chosen in, if any. */
export function lastFolder(fileKindKey: string): string | undefined {
  const folder = stored()[fileKindKey];
  return typeof folder === 'string' && folder.startsWith('/') ? folder : undefined;
}

/** Remembers the folder of `chosen`: the path itself for a folder, else the folder it is in. */
export function rememberFolder(fileKindKey: string, chosen: string, isFolder: boolean): void {
  const slash = chosen.lastIndexOf('/');
  const folder = isFolder ? chosen : chosen.slice(0, slash) || '/';
  if (!folder.startsWith('/')) return;
  try {
    window.localStorage.setItem(STORAGE_KEY, JSON.stringify({ ...stored(), [fileKindKey]: folder }));
  } catch {
    // Storage refused (full, or switched off): the dialog opens in the start folder as before.
  }
}
