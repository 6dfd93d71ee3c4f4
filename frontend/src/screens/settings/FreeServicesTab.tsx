import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { ArrowDown, ArrowUp } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { FreeService } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { queryKeys } from '../../bridge/queryKeys';
import { textLimits } from '../../bridge/textLimits';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { moveSaves, type FreeServiceSave } from './freeServiceOrder';
import { ListTab } from './ListTab';

type Save = Omit<FreeServiceSave, 'id'> & { id: number | null };

/** The no-charge service lines invoices print, in the order they print. */
export function FreeServicesTab() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const list = useQuery(queries.freeServices());

  // A move is two saves; the second goes only after the first is stored, so a failure leaves at
  // most the first one done, and the list then shows what is stored.
  const save = useMutation({
    mutationFn: async (saves: Save[]) => {
      for (const s of saves) {
        const rows = await api.saveFreeService(s.id, s.name, s.sortOrder, s.isActive);
        queryClient.setQueryData(queryKeys.freeServices, rows);
      }
    },
    onError: () => void queryClient.invalidateQueries({ queryKey: queryKeys.freeServices }),
  });

  const rows = list.data ?? [];
  const move = (index: number, step: -1 | 1) => {
    const saves = moveSaves(rows, index, step);
    if (saves) save.mutate(saves);
  };
  const flip = (row: FreeService) => save.mutate([{ ...row, isActive: !row.isActive }]);

  return (
    <ListTab
      title={t('freeServices.title')}
      hint={t('freeServices.hint')}
      className="max-w-2xl"
      addByName={{
        label: t('freeServices.name'),
        button: t('freeServices.add'),
        maxLength: textLimits.freeServiceName,
        onAdd: (name) => save.mutateAsync([{ id: null, name, sortOrder: 0, isActive: true }]),
        saving: save,
      }}
      error={save.isError ? save.error : list.isError ? list.error : null}
      rows={rows}
      rowKey={(row) => row.id}
      testId="free-services"
      columns={[
        {
          cell: (row) => (
            <span dir="auto" className={classNames(!row.isActive && 'text-muted-foreground line-through')} data-testid="free-service-name">
              {row.name}
            </span>
          ),
        },
        {
          cell: (row, i) => (
            <div className="flex items-center justify-end gap-2">
              <Button variant="ghost" size="icon" aria-label={t('common.moveUp')} disabled={i === 0 || save.isPending} onClick={() => move(i, -1)}>
                <ArrowUp className="h-4 w-4" aria-hidden="true" />
              </Button>
              <Button
                variant="ghost"
                size="icon"
                aria-label={t('common.moveDown')}
                disabled={i === rows.length - 1 || save.isPending}
                onClick={() => move(i, 1)}
              >
                <ArrowDown className="h-4 w-4" aria-hidden="true" />
              </Button>
              <Button variant="outline" size="sm" disabled={save.isPending} onClick={() => flip(row)}>
                {t(row.isActive ? 'common.inactive' : 'common.active')}
              </Button>
            </div>
          ),
        },
      ]}
    />
  );
}
