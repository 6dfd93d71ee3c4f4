// The page's access to the shell's file dialogs, restart and the clipboard. The dialogs and the
// restart are shell facilities, not commands: a refusal arrives as the shell's own value (not a
// CommandError), and screens show it through `errorText`, which reads it as an internal fault.

import { invokeCommand } from '../bridge/invoke';
import { shellCalls } from '../bridge/shellCalls';

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  directory?: boolean;
  multiple?: boolean;
  filters?: FileFilter[];
  defaultPath?: string;
  title?: string;
}

export interface SaveDialogOptions {
  defaultPath?: string;
  filters?: FileFilter[];
  title?: string;
}

/** A path, a list of paths for a multiple choice, or null when the user cancels. */
export function openFileDialog(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invokeCommand(shellCalls.openDialog, { options: Object.freeze(options) }) as Promise<string | string[] | null>;
}

/** The chosen path, or null when the user cancels. */
export function saveFileDialog(options: SaveDialogOptions = {}): Promise<string | null> {
  return invokeCommand(shellCalls.saveDialog, { options: Object.freeze(options) }) as Promise<string | null>;
}

/** One folder, or null. */
export async function pickFolder(): Promise<string | null> {
  const chosen = await openFileDialog({ directory: true, multiple: false });
  return typeof chosen === 'string' ? chosen : null;
}

/** Ends the program and starts it again. */
export async function restartApp(): Promise<void> {
  await invokeCommand(shellCalls.restart);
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
