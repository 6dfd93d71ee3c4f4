import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import type { BackupOverview, BackupSettings } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CheckRow } from '../../ui/CheckRow';
import { pickFolder } from '../../ui/shell';

/**
 * Automatic backups and the second folder. Each change is saved at once; the card shows the new
 * values while the save runs and the stored ones again afterwards, whatever its outcome.
 */
export function BackupSettingsCard({ overview }: { overview: BackupOverview }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const save = useMutation({
    mutationFn: (input: BackupSettings) => api.saveBackupSettings(input),
    onSuccess: (answer) => queryClient.setQueryData(queryKeys.backups, answer),
  });

  const shown: BackupSettings = save.isPending
    ? save.variables
    : { autoBackupEnabled: overview.autoBackupEnabled, backupFolder: overview.secondFolder };
  const change = (over: Partial<BackupSettings>) => save.mutate({ ...shown, ...over });

  const chooseFolder = async () => {
    const folder = await pickFolder().catch(() => null);
    if (folder) change({ backupFolder: folder });
  };

  return (
    <Card>
      <CardContent className="flex flex-col gap-4 pt-6">
        <CheckRow id="backup-auto" label={t('backup.auto')} checked={shown.autoBackupEnabled} onChange={(on) => change({ autoBackupEnabled: on })} />
        <div className="flex flex-col gap-2">
          <span className="font-medium">{t('backup.mirror')}</span>
          <div className="flex items-center gap-2">
            <span
              data-testid="backup-mirror"
              title={shown.backupFolder}
              className="min-w-0 flex-1 truncate rounded-md border bg-muted px-3 py-2 font-mono text-sm"
            >
              {shown.backupFolder || t('backup.none')}
            </span>
            <Button variant="outline" onClick={() => void chooseFolder()}>
              {t('backup.chooseFolder')}
            </Button>
            {shown.backupFolder && (
              <Button variant="ghost" onClick={() => change({ backupFolder: '' })}>
                {t('backup.clear')}
              </Button>
            )}
          </div>
        </div>
        {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
      </CardContent>
    </Card>
  );
}
