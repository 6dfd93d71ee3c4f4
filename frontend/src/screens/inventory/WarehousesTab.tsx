import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule, useStatus } from '../../app/StatusContext';
import { api } from '../../bridge/api';
import type { Warehouse } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Input } from '../../ui/Input';

interface SaveArgs {
  id: number | null;
  name: string;
  isActive: boolean;
}

/** The shop's warehouses; an admin adds them and switches them off and on again. */
export function WarehousesTab() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const admin = useStatus()?.session?.role === 'admin';
  const warehousesOn = useModule('warehouses');
  const canAdd = admin && warehousesOn;
  const [name, setName] = useState('');
  const list = useQuery(queries.warehouses());
  const save = useMutation({
    mutationFn: ({ id, name: n, isActive }: SaveArgs) => api.saveWarehouse(id, n, isActive),
    onSuccess: (warehouses: Warehouse[]) => {
      queryClient.setQueryData(queryKeys.warehouses, warehouses);
      setName('');
    },
  });

  const add = (e: FormEvent) => {
    e.preventDefault();
    if (name.trim() !== '' && !save.isPending) save.mutate({ id: null, name, isActive: true });
  };

  return (
    <div className="flex max-w-xl flex-col gap-4">
      {canAdd && (
        <form noValidate onSubmit={add} className="flex gap-2">
          <Input
            aria-label={t('warehouses.name')}
            placeholder={t('warehouses.name')}
            dir="auto"
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
          <Button type="submit" disabled={name.trim() === '' || save.isPending}>
            {t('warehouses.add')}
          </Button>
        </form>
      )}
      {(save.isError || list.isError) && <Alert variant="destructive">{errorText(t, save.error ?? list.error)}</Alert>}
      <ul data-testid="warehouse-list" className="flex flex-col divide-y rounded-md border">
        {(list.data ?? []).map((w) => (
          <li key={w.id} className="flex items-center gap-3 px-3 py-2">
            <span dir="auto" className={classNames('flex-1', w.isActive ? 'font-medium' : 'text-muted-foreground')}>
              {w.name}
            </span>
            {w.isDefault && <span className="rounded-full bg-secondary px-2 py-0.5 text-xs font-medium">{t('warehouses.main')}</span>}
            {admin && !w.isDefault && (
              <Button
                variant="outline"
                size="sm"
                disabled={save.isPending}
                onClick={() => save.mutate({ id: w.id, name: w.name, isActive: !w.isActive })}
              >
                {t(w.isActive ? 'common.inactive' : 'common.active')}
              </Button>
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}
