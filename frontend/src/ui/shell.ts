// The page's access to the shell's file dialogs, restart and the clipboard. The dialogs and the
// restart are shell facilities, not commands: a refusal arrives as the shell's own value (not a
// CommandError), and screens show it through `errorText`, which reads it as an internal fault.
// In browser mode, where there is no window to show GTK's dialogs, the same calls show the page's
// own file dialog and answer the same way.

import { shellCalls, type FileFilter, type OpenDialogOptions, type SaveDialogOptions } from '../bridge/bindings.gen';
import { invokeCommand } from '../bridge/invoke';
import { callShell } from '../bridge/shellCalls';
import type { FileDialogRequest } from './FileDialog';
import { fileKind, lastFolder, rememberFolder } from './dialogFolders';
import { askInPage } from './inPageFileDialog';

function inBrowserMode(): boolean {
  return typeof window !== 'undefined' && window.__BROWSER_BRIDGE__ === true;
}

/** The extensions of every filter, lower case; none when no filter narrows the files. */
function extensionsOf(filters: FileFilter[] | null | undefined): string[] | undefined {
  const all = (filters ?? []).flatMap((f) => f.extensions.map((e) => e.replace(/^\./, '').toLowerCase()));
  return all.length === 0 || all.includes('*') ? undefined : all;
}

/** A default path's folder (when it names one) and its file name. */
function splitDefaultPath(defaultPath: string | null | undefined): Pick<FileDialogRequest, 'startPath' | 'proposedName'> {
  if (!defaultPath) return {};
  const slash = defaultPath.lastIndexOf('/');
  if (slash < 0) return { proposedName: defaultPath };
  return { startPath: defaultPath.slice(0, slash) || '/', proposedName: defaultPath.slice(slash + 1) };
}

/**
 * The page's dialog, opened in the default path's folder when it names one, else in the folder
 * this kind of file was last chosen in; a chosen path becomes that kind's folder.
 */
async function askInPageRemembering(request: FileDialogRequest): Promise<string | null> {
  const kindOfFile = fileKind(request.kind, request.extensions);
  const chosen = await askInPage({ ...request, startPath: request.startPath ?? lastFolder(kindOfFile) });
  if (chosen !== null) rememberFolder(kindOfFile, chosen, request.kind === 'folder');
  return chosen;
}

/** A path, a list of paths for a multiple choice, or null when the user cancels. */
export async function openFileDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  if (inBrowserMode()) {
    const chosen = await askInPageRemembering({
      kind: options.directory ? 'folder' : 'open',
      title: options.title,
      extensions: extensionsOf(options.filters),
      startPath: splitDefaultPath(options.defaultPath).startPath,
    });
    return chosen !== null && options.multiple ? [chosen] : chosen;
  }
  return callShell(shellCalls.openDialog, { options: Object.freeze(options) });
}

/** The chosen path, or null when the user cancels. */
export function saveFileDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  if (inBrowserMode()) {
    return askInPageRemembering({
      kind: 'save',
      title: options.title,
      extensions: extensionsOf(options.filters),
      ...splitDefaultPath(options.defaultPath),
    });
  }
  return callShell(shellCalls.saveDialog, { options: Object.freeze(options) });
}

/** One folder, or null. */
export async function pickFolder(): Promise<string | null> {
  const chosen = await openFileDialog({ directory: true, multiple: false });
  return typeof chosen === 'string' ? chosen : null;
}

/** How often the page asks whether the restarted program answers, and for how long at most. */
const RESTART_POLL_MS = 500;
const RESTART_WAIT_MS = 120_000;

const pause = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Browser mode: waits until the restarted program answers at the same address (with the tab's
 * cookie), then opens the page afresh there. Until the old program has ended its answers are
 * refusals, so the first answer comes from the new one. Rejects when none came in time.
 */
async function reconnectAfterRestart(): Promise<void> {
  for (const end = Date.now() + RESTART_WAIT_MS; Date.now() < end; await pause(RESTART_POLL_MS)) {
    try {
      await invokeCommand('app_status');
    } catch {
      continue;
    }
    window.location.replace('/');
    return;
  }
  throw new Error('the restarted program did not answer');
}

/**
 * Ends the program and starts it again: the window goes with it; in browser mode the same tab
 * comes back on the new program, at its start. Rejects when the program could not restart.
 */
export async function restartApp(): Promise<void> {
  await callShell(shellCalls.restart);
  if (inBrowserMode()) await reconnectAfterRestart();
}

/** Copies a text; falls back to a hidden text area where the clipboard interface is refused. */
export async function copyToClipboard(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    // fall through to the selection copy
  }
  const area = document.createElement('textarea');
  area.value = text;
  area.readOnly = true;
  area.style.position = 'fixed';
  area.style.opacity = '0';
  document.body.appendChild(area);
  area.select();
  const copied = document.execCommand('copy');
  area.remove();
  if (!copied) throw new Error('copy failed');
}
