import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { BackupPreview } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { openFileDialog, pickFolder } from '../../ui/shell';
import { BackupList } from './BackupList';
import { BackupSettingsCard } from './BackupSettingsCard';
import { RestoreDialog } from './RestoreDialog';

interface Message {
  ok: boolean;
  text: string;
}

type WritingAction = 'now' | 'usb' | 'support';

/** Backups: the automatic ones and where they go, one made now or onto a stick, and restores. */
export function BackupTab() {
  const { t } = useTranslation();
  const overview = useQuery(queries.backups());
  const [message, setMessage] = useState<Message | null>(null);
  const [preview, setPreview] = useState<BackupPreview | null>(null);

  const fail = (e: unknown) => setMessage({ ok: false, text: errorText(t, e) });

  // A copy of a large shop takes seconds: its button waits for it, so that the wait shows and a
  // second click does not queue another copy behind the first.
  const [writing, setWriting] = useState<WritingAction | null>(null);

  /** Runs a writing action; a path in the answer is shown with `key`, nothing otherwise. */
  const write = async (which: WritingAction, action: () => Promise<string | null>, key: string) => {
    setWriting(which);
    try {
      const path = await action();
      if (path) setMessage({ ok: true, text: t(key, { path }) });
    } catch (e) {
      fail(e);
    } finally {
      setWriting(null);
    }
  };

  const inFolder = (command: (folder: string) => Promise<string>) => async () => {
    const folder = await pickFolder();
    return folder ? command(folder) : null;
  };

  // The check of a large backup takes seconds: the restore buttons wait for it, so that a second
  // click does not queue another check behind the first.
  const [checking, setChecking] = useState(false);
  const openPreview = async (path: string) => {
    setChecking(true);
    try {
      setPreview(await api.restorePreview(path));
    } catch (e) {
      fail(e);
    } finally {
      setChecking(false);
    }
  };

  const restoreFromFile = async () => {
    try {
      const path = await openFileDialog({ directory: false, multiple: false, filters: [{ name: 'Backup', extensions: ['db'] }] });
      if (typeof path === 'string') await openPreview(path);
    } catch (e) {
      fail(e);
    }
  };

  return (
    <div className="flex flex-col gap-4">
      {overview.data && <BackupSettingsCard overview={overview.data} />}
      <div className="flex flex-wrap gap-2">
        <Button disabled={writing === 'now'} onClick={() => void write('now', () => api.backupNow(), 'backup.saved')}>
          {t('backup.now')}
        </Button>
        <Button variant="outline" disabled={writing === 'usb'} onClick={() => void write('usb', inFolder(api.backupToFolder), 'backup.saved')}>
          {t('backup.toUsb')}
        </Button>
        <Button variant="outline" disabled={checking} onClick={() => void restoreFromFile()}>
          {t('backup.restoreFile')}
        </Button>
        <Button
          variant="outline"
          disabled={writing === 'support'}
          onClick={() => void write('support', inFolder(api.exportSupportBundle), 'backup.supportSaved')}
        >
          {t('backup.support')}
        </Button>
      </div>
      {message && (
        <Alert variant={message.ok ? 'default' : 'destructive'} className="break-all" data-testid="backup-message">
          {message.text}
        </Alert>
      )}
      <Card>
        <CardHeader>
          <CardTitle>{t('backup.title')}</CardTitle>
          {overview.data && <p className="break-all text-sm text-muted-foreground">{t('backup.folder', { folder: overview.data.folder })}</p>}
        </CardHeader>
        <CardContent>
          {overview.isError && <Alert variant="destructive">{errorText(t, overview.error)}</Alert>}
          {overview.data && <BackupList backups={overview.data.backups} checking={checking} onRestore={(b) => void openPreview(b.path)} />}
        </CardContent>
      </Card>
      {preview && <RestoreDialog preview={preview} onClose={() => setPreview(null)} />}
    </div>
  );
}
