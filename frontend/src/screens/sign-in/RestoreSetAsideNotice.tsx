import { useMutation } from '@tanstack/react-query';
import { TriangleAlert } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { RestoreSetAside } from '../../bridge/bindings.gen';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';

export interface RestoreSetAsideNoticeProps {
  setAside: RestoreSetAside;
}

/**
 * Tells that the restore asked for before the restart was not applied (its prepared copy failed the
 * check at start, or was gone) and that the shop's data is as it was. Once acknowledged, the status
 * record no longer carries it.
 */
export function RestoreSetAsideNotice({ setAside }: RestoreSetAsideNoticeProps) {
  const { t } = useTranslation();
  const acknowledge = useMutation({ mutationFn: () => api.dismissRestoreNotice() });
  // No copy kept: it was gone before the start could check it.
  const opening = () => {
    if (!setAside.keptAs) {
      return setAside.backupName ? t('restoreSetAside.bodyGone', { name: setAside.backupName }) : t('restoreSetAside.bodyGoneUnnamed');
    }
    return setAside.backupName ? t('restoreSetAside.body', { name: setAside.backupName }) : t('restoreSetAside.bodyUnnamed');
  };
  return (
    <Alert variant="destructive" data-testid="restore-set-aside" className="flex flex-col gap-2">
      <p className="flex items-center gap-2 font-semibold">
        <TriangleAlert className="h-5 w-5 shrink-0" aria-hidden="true" />
        {t('restoreSetAside.title')}
      </p>
      <p dir="auto">{opening()}</p>
      <p>{setAside.keptAs ? t('restoreSetAside.keptAs', { file: setAside.keptAs }) : t('restoreSetAside.chooseAgain')}</p>
      {acknowledge.isError && <p>{errorText(t, acknowledge.error)}</p>}
      <div>
        <Button variant="destructive" onClick={() => acknowledge.mutate()} disabled={acknowledge.isPending}>
          {t('restoreSetAside.understood')}
        </Button>
      </div>
    </Alert>
  );
}
