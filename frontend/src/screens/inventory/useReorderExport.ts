import { useMutation } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import { errorText } from '../../bridge/result';
import { saveFileDialog } from '../../ui/shell';
import { isoToday } from './localDate';

export interface ExportNotice {
  text: string;
  failed: boolean;
}

/** Saves the reorder list as a CSV file where the user chooses; a cancelled dialog does nothing. */
export function useReorderExport(supplierId: number | null) {
  const { t } = useTranslation();
  const [notice, setNotice] = useState<ExportNotice | null>(null);
  const save = useMutation({
    mutationFn: (target: { supplierId: number | null; path: string }) => api.exportReorder(target.supplierId, target.path),
  });

  const run = async () => {
    const path = await saveFileDialog({ defaultPath: `reorder-${isoToday()}.csv`, filters: [{ name: 'CSV', extensions: ['csv'] }] }).catch(
      (e: unknown) => {
        setNotice({ text: errorText(t, e), failed: true });
        return null;
      },
    );
    if (path === null) return;
    try {
      const count = await save.mutateAsync({ supplierId, path });
      setNotice({ text: t('csv.exported', { count, path }), failed: false });
    } catch (e) {
      setNotice({ text: errorText(t, e), failed: true });
    }
  };

  return { run, notice, isPending: save.isPending };
}
