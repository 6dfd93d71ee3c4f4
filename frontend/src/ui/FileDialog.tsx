import { CornerLeftUp, FileText, Folder } from 'lucide-react';
import { useEffect, useEffectEvent, useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { FolderEntry, FolderListing, ListFolderArgs } from '../bridge/bindings.gen';
import { formatDate } from '../i18n/dates';
import { Alert } from './Alert';
import { Button } from './Button';
import { Dialog } from './Dialog';
import { DialogContent } from './DialogContent';
import { DialogHeader } from './DialogHeader';
import { DialogTitle } from './DialogTitle';
import { Field } from './Field';
import { Input } from './Input';
import { classNames } from './classNames';

export type FileDialogKind = 'open' | 'save' | 'folder';

export interface FileDialogRequest {
  kind: FileDialogKind;
  title?: string;
  /** Lower case, without the dot; left out, every file is listed. */
  extensions?: string[];
  /** The file name a save proposes. */
  proposedName?: string;
  /** The folder to open in; left out or gone, the shell's start folder (documents, else the data folder). */
  startPath?: string;
}

export interface FileDialogProps extends FileDialogRequest {
  listFolder: (args: ListFolderArgs) => Promise<FolderListing>;
  /** The chosen path, or null when cancelled (Esc, Cancel, the ×), as the window's dialog answers. */
  onDone: (path: string | null) => void;
}

/** The number of the start listing, asked for by the dialog's first render (see `busy`). */
const START_TICKET = 1;

/** The parent folder's row, listed first below the root. */
const UP = '..';

interface Row {
  name: string;
  folder: boolean;
  entry?: FolderEntry;
}

function failureCode(e: unknown): string {
  return typeof e === 'object' && e !== null && 'code' in e ? String((e as { code: unknown }).code) : '';
}

function joinPath(folder: string, name: string): string {
  if (name.startsWith('/') || name.startsWith('~')) return name;
  return folder.endsWith('/') ? folder + name : `${folder}/${name}`;
}

function sizeText(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.ceil(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

function dayText(seconds: number): string {
  const d = new Date(seconds * 1000);
  const pad = (n: number) => String(n).padStart(2, '0');
  return formatDate(`${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}`);
}

/**
 * The page's own file dialog, for browser mode, where the shell has no window to show GTK's:
 * a path box (Enter lists what is typed; ArrowDown moves into the list), the folder's entries
 * (folders to enter, files of the asked kinds), the file name of a save, and a question before a
 * save replaces a file. Nothing is written here: the caller gets the path, as from the window.
 */
export function FileDialog({ kind, title, extensions, proposedName, startPath, listFolder, onDone }: FileDialogProps) {
  const { t } = useTranslation();
  const [listing, setListing] = useState<FolderListing | null>(null);
  const [pathText, setPathText] = useState('');
  const [name, setName] = useState(kind === 'save' ? (proposedName ?? '') : '');
  const [problem, setProblem] = useState<string | null>(null);
  const [replacing, setReplacing] = useState<string | null>(null);
  // The start listing is on its way from the first render: it is the first listing asked for.
  const [busy, setBusy] = useState(true);
  const pathBox = useRef<HTMLInputElement>(null);
  const list = useRef<HTMLUListElement>(null);
  const settled = useRef(false);
  const lastAsked = useRef(START_TICKET);
  /** The listing that was the last one asked for when the path box was last typed in. */
  const typedDuring = useRef(0);

  const finish = (path: string | null) => {
    if (settled.current) return;
    settled.current = true;
    onDone(path);
  };

  const shown = (e: unknown) => {
    const key = typeof e === 'object' && e !== null && 'messageKey' in e ? String((e as { messageKey: unknown }).messageKey) : '';
    setProblem(t(key || 'errors.internal', { defaultValue: t('errors.internal') }));
  };

  /**
   * Lists `path` as the listing numbered `ticket`; answers the listing, or the failure after showing
   * it (when `quiet` is false), or null when a later listing was asked for meanwhile: only the last
   * one asked for counts.
   */
  const listAs = (ticket: number, path: string, quiet: boolean): Promise<FolderListing | { failed: unknown } | null> => {
    const settle = () => {
      if (ticket === lastAsked.current) setBusy(false);
    };
    // Callbacks, not an await: the hooks lint takes state set after an await in the start listing
    // for state set within its effect.
    return listFolder({ path, ...(kind === 'folder' ? { extensions: [] } : extensions ? { extensions } : {}) }).then(
      (next) => {
        settle();
        if (ticket !== lastAsked.current) return null;
        setListing(next);
        // What the user typed while this listing was on its way stays in the box for their Enter.
        if (typedDuring.current !== ticket) setPathText(next.folder);
        setProblem(null);
        setReplacing(null);
        if (kind === 'open') setName('');
        return next;
      },
      (e: unknown) => {
        settle();
        if (ticket !== lastAsked.current) return null;
        if (!quiet) shown(e);
        return { failed: e };
      },
    );
  };

  const showFolder = (path: string, quiet = false) => {
    setBusy(true);
    return listAs(++lastAsked.current, path, quiet);
  };

  // The start folder once; every later listing is the user's. A folder asked for that is gone (a
  // USB stick taken out) gives way to the shell's start folder.
  const listStart = useEffectEvent(() =>
    listAs(START_TICKET, startPath ?? '', startPath !== undefined).then(async (found) => {
      if (startPath !== undefined && found !== null && 'failed' in found) await showFolder('');
    }),
  );
  useEffect(() => {
    void listStart();
  }, []);

  const rows: Row[] = listing
    ? [
        ...(listing.parent !== null ? [{ name: UP, folder: true }] : []),
        ...listing.entries.map((entry) => ({ name: entry.name, folder: entry.folder, entry })),
      ]
    : [];

  const folderOf = (row: Row) => (row.name === UP ? (listing?.parent ?? '/') : joinPath(listing?.folder ?? '/', row.name));

  /** Saves to `target` unless it is a folder (entered) or a file (asked about first). */
  const save = async (target: string) => {
    const found = await showFolder(target, true);
    if (found === null || !('failed' in found)) return; // superseded, or a folder: now listed
    const code = failureCode(found.failed);
    if (code === 'not_a_folder') setReplacing(target);
    else if (code === 'not_found') finish(target);
    else shown(found.failed);
  };

  const accept = () => {
    if (!listing || busy) return;
    if (kind === 'folder') return finish(listing.folder);
    const chosen = name.trim();
    if (!chosen) return;
    const target = joinPath(listing.folder, chosen);
    if (kind === 'open') return finish(target);
    void save(target);
  };

  const activate = (row: Row) => {
    if (row.folder) return void showFolder(folderOf(row));
    if (kind === 'open') return finish(joinPath(listing?.folder ?? '/', row.name));
    setName(row.name);
    void save(joinPath(listing?.folder ?? '/', row.name));
  };

  const onPathKey = async (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      list.current?.querySelector<HTMLElement>('[role="option"]')?.focus();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      const found = await showFolder(pathText, kind === 'open');
      // A file's path typed into an open dialog opens that file, as in the window's location box.
      if (found !== null && 'failed' in found && kind === 'open') {
        if (failureCode(found.failed) === 'not_a_folder') finish(pathText);
        else shown(found.failed);
      }
    }
  };

  const onListKey = (e: KeyboardEvent<HTMLUListElement>) => {
    const options = Array.from(list.current?.querySelectorAll<HTMLElement>('[role="option"]') ?? []);
    const at = options.indexOf(document.activeElement as HTMLElement);
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      e.preventDefault();
      const next = at + (e.key === 'ArrowDown' ? 1 : -1);
      if (next < 0) pathBox.current?.focus();
      else options[Math.min(next, options.length - 1)]?.focus();
    } else if (e.key === 'Home' || e.key === 'End') {
      e.preventDefault();
      options[e.key === 'Home' ? 0 : options.length - 1]?.focus();
    } else if (e.key === 'Enter' && at >= 0) {
      e.preventDefault();
      activate(rows[at]);
    }
  };

  const onRowFocus = (row: Row) => {
    if (!row.folder) setName(row.name);
  };

  const heading = title ?? t(kind === 'save' ? 'fileDialog.titleSave' : kind === 'folder' ? 'fileDialog.titleFolder' : 'fileDialog.titleOpen');
  const acceptLabel = t(kind === 'save' ? 'common.save' : kind === 'folder' ? 'fileDialog.chooseFolder' : 'fileDialog.open');

  return (
    <Dialog open onOpenChange={(o) => !o && finish(null)}>
      <DialogContent
        className="max-w-2xl"
        aria-describedby={undefined}
        data-testid="file-dialog"
        data-kind={kind}
        data-folder={listing?.folder ?? ''}
        data-extensions={kind === 'folder' ? '' : (extensions?.join(',') ?? '*')}
        onEscapeKeyDown={(e) => {
          // Esc first takes back the question about replacing a file, then the dialog.
          if (replacing) {
            e.preventDefault();
            setReplacing(null);
          }
        }}
      >
        <DialogHeader>
          <DialogTitle>{heading}</DialogTitle>
        </DialogHeader>
        <Field id="file-dialog-path" label={t('fileDialog.folder')} hint={t('fileDialog.pathHint')}>
          <Input
            id="file-dialog-path"
            ref={pathBox}
            dir="ltr"
            autoComplete="off"
            spellCheck={false}
            autoFocus={kind !== 'save'}
            value={pathText}
            onChange={(e) => {
              typedDuring.current = lastAsked.current;
              setPathText(e.target.value);
            }}
            onKeyDown={(e) => void onPathKey(e)}
          />
        </Field>
        {problem && <Alert variant="destructive">{problem}</Alert>}
        {/* The note of an empty folder stands below the list, in its box: a list box holds options only. */}
        <div dir="ltr" className="h-60 overflow-y-auto rounded-md border border-input">
          <ul ref={list} role="listbox" aria-label={t('fileDialog.entries')} onKeyDown={onListKey}>
            {rows.map((row) => {
              const selected = !row.folder && row.name === name;
              return (
                <li
                  key={row.name}
                  role="option"
                  aria-selected={selected}
                  tabIndex={-1}
                  onFocus={() => onRowFocus(row)}
                  onClick={() => (row.folder ? activate(row) : onRowFocus(row))}
                  onDoubleClick={() => !row.folder && activate(row)}
                  className={classNames(
                    'flex cursor-pointer items-center gap-2 px-3 py-1.5 text-base outline-none hover:bg-muted focus:bg-accent focus:text-accent-foreground',
                    selected && 'bg-muted font-medium',
                  )}
                >
                  {row.name === UP ? (
                    <CornerLeftUp size={18} aria-hidden="true" />
                  ) : row.folder ? (
                    <Folder size={18} aria-hidden="true" className="text-primary" />
                  ) : (
                    <FileText size={18} aria-hidden="true" />
                  )}
                  <span className="flex-1 truncate">{row.name === UP ? t('fileDialog.up') : row.name}</span>
                  {row.entry && !row.folder && <span className="text-sm text-muted-foreground">{sizeText(row.entry.size)}</span>}
                  {row.entry && <span className="w-28 text-end text-sm text-muted-foreground">{dayText(row.entry.modified)}</span>}
                </li>
              );
            })}
          </ul>
          {listing && listing.entries.length === 0 && <p className="px-3 py-1.5 text-base text-muted-foreground">{t('fileDialog.empty')}</p>}
        </div>
        {listing?.more && <p className="text-sm text-muted-foreground">{t('fileDialog.more', { count: listing.entries.length })}</p>}
        {kind !== 'folder' && (
          <Field id="file-dialog-name" label={t('fileDialog.name')}>
            <Input
              id="file-dialog-name"
              dir="auto"
              autoComplete="off"
              spellCheck={false}
              autoFocus={kind === 'save'}
              value={name}
              onChange={(e) => setName(e.target.value)}
              onKeyDown={(e) => {
                if (e.key === 'Enter') {
                  e.preventDefault();
                  accept();
                }
              }}
            />
          </Field>
        )}
        {replacing ? (
          <Alert className="grid gap-3">
            <p>{t('fileDialog.replaceQuestion', { name: replacing.slice(replacing.lastIndexOf('/') + 1) })}</p>
            <div className="flex justify-end gap-2">
              <Button variant="outline" onClick={() => setReplacing(null)}>
                {t('fileDialog.keep')}
              </Button>
              <Button variant="destructive" autoFocus onClick={() => finish(replacing)}>
                {t('fileDialog.replace')}
              </Button>
            </div>
          </Alert>
        ) : (
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={() => finish(null)}>
              {t('common.cancel')}
            </Button>
            <Button onClick={accept} disabled={!listing || busy || (kind !== 'folder' && !name.trim())}>
              {acceptLabel}
            </Button>
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
