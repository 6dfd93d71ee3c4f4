// The call names of the shell facilities granted to the page. They go through the same invoke
// facility as commands, but are not commands: a refusal arrives as the shell's own value.
// `listFolder` is served in browser mode alone, for the page's own file dialog; the window
// refuses it (it shows GTK's dialogs instead).

export const shellCalls = {
  openDialog: 'shell_open_dialog',
  saveDialog: 'shell_save_dialog',
  restart: 'shell_restart',
  openUrl: 'shell_open_url',
  listFolder: 'shell_list_folder',
} as const;

/** What each shell call takes and answers; a refusal rejects with the shell's own value. */
export interface ShellCallSignatures {
  /** The options are the page's `OpenDialogOptions`; a path, several, or null on cancel. */
  shell_open_dialog: { args: { options: object }; answer: string | string[] | null };
  shell_save_dialog: { args: { options: object }; answer: string | null };
  shell_restart: { args: Record<string, never>; answer: null };
  shell_open_url: { args: { url: string; with?: string }; answer: null };
  shell_list_folder: { args: ListFolderArgs; answer: FolderListing };
}

/** The arguments of `listFolder`: an empty path lists the start folder (documents, else home). */
export interface ListFolderArgs {
  path: string;
  /** Lower case, without the dot; files of other kinds are left out, and `[]` lists folders alone. */
  extensions?: string[];
}

export interface FolderEntry {
  name: string;
  folder: boolean;
  /** Bytes; 0 for a folder. */
  size: number;
  /** Seconds since 1970. */
  modified: number;
}

/** The answer of `listFolder`; a path that is no readable folder rejects with `{code, messageKey}`. */
export interface FolderListing {
  /** Absolute and normalised. */
  folder: string;
  /** Null at the root. */
  parent: string | null;
  /** Folders first, then by name; at most the first thousand. */
  entries: FolderEntry[];
  more: boolean;
}
