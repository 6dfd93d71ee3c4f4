import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { Plus } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { usePermission } from '../../app/usePermission';
import { api } from '../../bridge/api';
import type { Brand } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Input } from '../../ui/Input';
import { ReasonDialog } from '../../ui/ReasonDialog';
import { RowActions } from './RowActions';

const cell = 'px-3 py-2';

/** The brands, each with its product count, switched off or deleted when no longer sold. */
export function BrandsTab() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const canEdit = usePermission('canAddInventory');
  const list = useQuery(queries.brands());
  const [name, setName] = useState('');
  const [deleting, setDeleting] = useState<Brand | null>(null);

  const done = (rows: Brand[]) => {
    queryClient.setQueryData(queryKeys.brands, rows);
  };
  const add = useMutation({
    mutationFn: (brand: string) => api.saveBrand(null, brand, true),
    onSuccess: (rows) => {
      done(rows);
      setName('');
    },
  });
  const flip = useMutation({ mutationFn: (b: Brand) => api.saveBrand(b.id, b.name, !b.isActive), onSuccess: done });

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (name.trim() !== '' && !add.isPending) add.mutate(name);
  };
  const failure = add.error ?? (list.isError ? list.error : null) ?? flip.error;

  return (
    <div className="flex max-w-[42rem] flex-col gap-3">
      {canEdit && (
        <form onSubmit={submit} className="flex gap-2">
          <Input
            dir="auto"
            placeholder={t('brands.name')}
            aria-label={t('brands.name')}
            value={name}
            onChange={(e) => {
              setName(e.target.value);
              if (add.isError) add.reset();
            }}
          />
          <Button type="submit" disabled={name.trim() === '' || add.isPending}>
            <Plus className="h-4 w-4" aria-hidden="true" />
            {t('brands.add')}
          </Button>
        </form>
      )}
      {failure ? <Alert variant="destructive">{errorText(t, failure)}</Alert> : null}
      <table className="w-full rounded-md border bg-background" data-testid="brands-table">
        <thead>
          <tr className="border-b text-sm text-muted-foreground">
            <th className={`${cell} text-start font-medium`}>{t('brands.name')}</th>
            <th className={`${cell} text-end font-medium`}>{t('brands.products')}</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {(list.data ?? []).map((b) => (
            <tr key={b.id} className={classNames('border-b', !b.isActive && 'text-muted-foreground')}>
              <td dir="auto" className={cell}>
                {b.name}
              </td>
              <td className={`${cell} text-end tabular`}>{b.products}</td>
              <RowActions shown={canEdit}>
                <Button variant="outline" size="sm" disabled={flip.isPending} onClick={() => flip.mutate(b)}>
                  {t(b.isActive ? 'common.inactive' : 'common.active')}
                </Button>
                <Button variant="ghost" size="sm" className="text-destructive" onClick={() => setDeleting(b)}>
                  {t('common.delete')}
                </Button>
              </RowActions>
            </tr>
          ))}
        </tbody>
      </table>
      {deleting && (
        <ReasonDialog
          title={t('products.deleteTitle', { name: deleting.name })}
          confirmLabel={t('common.delete')}
          onConfirm={async (reason) => done(await api.deleteBrand(deleting.id, reason))}
          onClose={() => setDeleting(null)}
        />
      )}
    </div>
  );
}
