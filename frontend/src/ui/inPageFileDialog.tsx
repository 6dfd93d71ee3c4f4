// Browser mode's answer to the shell's file dialogs: the page's own `FileDialog`, in a root of its
// own at the end of the body, so that any screen (or a dialog already open) can ask for a path
// with one call and await it, as it awaits the window's dialog.

import { createRoot } from 'react-dom/client';

import { shellCalls, type ListFolderArgs } from '../bridge/bindings.gen';
import { callShell } from '../bridge/shellCalls';
import { FileDialog, type FileDialogRequest } from './FileDialog';

const listFolder = (args: ListFolderArgs) => callShell(shellCalls.listFolder, args);

/** The chosen path, or null when the user cancels. */
export function askInPage(request: FileDialogRequest): Promise<string | null> {
  return new Promise((resolve) => {
    const host = document.createElement('div');
    document.body.appendChild(host);
    const root = createRoot(host);
    const done = (path: string | null) => {
      resolve(path);
      // Not from inside the dialog's own event: React unmounts a root only between renders.
      queueMicrotask(() => {
        root.unmount();
        host.remove();
      });
    };
    root.render(<FileDialog {...request} listFolder={listFolder} onDone={done} />);
  });
}
