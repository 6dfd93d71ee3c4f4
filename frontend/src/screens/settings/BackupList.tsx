import { useTranslation } from 'react-i18next';

import type { BackupInfo } from '../../bridge/bindings.gen';
import { Button } from '../../ui/Button';
import { kilobytes, takenAtText } from './backupFigures';

export interface BackupListProps {
  backups: readonly BackupInfo[];
  /** A backup is being checked for its preview: no other restore starts meanwhile. */
  checking: boolean;
  onRestore: (backup: BackupInfo) => void;
}

/** The backups in the folder, newest first, each with a way to restore it. */
export function BackupList({ backups, checking, onRestore }: BackupListProps) {
  const { t } = useTranslation();
  if (backups.length === 0) return <p className="text-muted-foreground">{t('backup.empty')}</p>;
  return (
    <table className="w-full" data-testid="backups">
      <tbody>
        {backups.map((b) => (
          <tr key={b.path} className="border-b">
            <td className="py-2 pe-3 font-mono text-sm break-all">{b.fileName}</td>
            <td className="py-2 pe-3 whitespace-nowrap">{takenAtText(b.takenAt)}</td>
            <td className="py-2 pe-3">{t(`backup.kinds.${b.kind}`)}</td>
            <td className="py-2 pe-3 text-end tabular whitespace-nowrap">{kilobytes(b.sizeBytes)}</td>
            <td className="py-2 text-end">
              <Button size="sm" variant="outline" disabled={checking} onClick={() => onRestore(b)}>
                {t('backup.restore')}
              </Button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
