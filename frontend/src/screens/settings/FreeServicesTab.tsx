import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { ArrowDown, ArrowUp } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { FreeService } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardDescription } from '../../ui/CardDescription';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { classNames } from '../../ui/classNames';
import { Input } from '../../ui/Input';
import { moveSaves, type FreeServiceSave } from './freeServiceOrder';

type Save = Omit<FreeServiceSave, 'id'> & { id: number | null };

/** The no-charge service lines invoices print, in the order they print. */
export function FreeServicesTab() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const list = useQuery({ queryKey: queryKeys.freeServices, queryFn: () => api.listFreeServices() });
  const [name, setName] = useState('');

  // A move is two saves; the second goes only after the first is stored, so a failure leaves at
  // most the first one done, and the list then shows what is stored.
  const save = useMutation({
    mutationFn: async (saves: Save[]) => {
      for (const s of saves) {
        const rows = await api.saveFreeService(s.id, s.name, s.sortOrder, s.isActive);
        queryClient.setQueryData(queryKeys.freeServices, rows);
      }
    },
    onSuccess: () => setName(''),
    onError: () => void queryClient.invalidateQueries({ queryKey: queryKeys.freeServices }),
  });

  const rows = list.data ?? [];
  const move = (index: number, step: -1 | 1) => {
    const saves = moveSaves(rows, index, step);
    if (saves) save.mutate(saves);
  };
  const flip = (row: FreeService) => save.mutate([{ ...row, isActive: !row.isActive }]);
  const add = (e: FormEvent) => {
    e.preventDefault();
    if (name.trim() !== '' && !save.isPending) save.mutate([{ id: null, name, sortOrder: 0, isActive: true }]);
  };

  const error = save.isError ? save.error : list.isError ? list.error : null;

  return (
    <Card className="max-w-2xl">
      <CardHeader>
        <CardTitle>{t('freeServices.title')}</CardTitle>
        <CardDescription>{t('freeServices.hint')}</CardDescription>
      </CardHeader>
      <CardContent className="flex flex-col gap-3">
        <form onSubmit={add} className="flex gap-2">
          <Input
            placeholder={t('freeServices.name')}
            aria-label={t('freeServices.name')}
            dir="auto"
            value={name}
            onChange={(e) => {
              setName(e.target.value);
              if (save.isError) save.reset();
            }}
          />
          <Button type="submit" disabled={name.trim() === '' || save.isPending}>
            {t('freeServices.add')}
          </Button>
        </form>
        {error && <Alert variant="destructive">{errorText(t, error)}</Alert>}
        <ul className="flex flex-col" data-testid="free-services">
          {rows.map((row, i) => (
            <li key={row.id} className="flex items-center gap-2 border-b py-2">
              <span
                dir="auto"
                className={classNames('flex-1', !row.isActive && 'text-muted-foreground line-through')}
                data-testid="free-service-name"
              >
                {row.name}
              </span>
              <Button
                variant="ghost"
                size="icon"
                aria-label="Up"
                disabled={i === 0 || save.isPending}
                onClick={() => move(i, -1)}
              >
                <ArrowUp className="h-4 w-4" aria-hidden="true" />
              </Button>
              <Button
                variant="ghost"
                size="icon"
                aria-label="Down"
                disabled={i === rows.length - 1 || save.isPending}
                onClick={() => move(i, 1)}
              >
                <ArrowDown className="h-4 w-4" aria-hidden="true" />
              </Button>
              <Button variant="outline" size="sm" disabled={save.isPending} onClick={() => flip(row)}>
                {t(row.isActive ? 'common.inactive' : 'common.active')}
              </Button>
            </li>
          ))}
        </ul>
      </CardContent>
    </Card>
  );
}
