import { useQuery, useQueryClient } from '@tanstack/react-query';
import { Plus } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { usePermission } from '../../app/usePermission';
import { api } from '../../bridge/api';
import type { Category } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { ReasonDialog } from '../../ui/ReasonDialog';
import { CategoryForm } from './CategoryForm';
import { treeOrder } from './categoryTree';
import { RowActions } from './RowActions';

const cell = 'px-3 py-2';

/** The two-level category tree with its colours, buy-back permission and product counts. */
export function CategoriesTab() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const canEdit = usePermission('canAddInventory');
  const list = useQuery(queries.categories());
  const [editing, setEditing] = useState<Category | 'new' | null>(null);
  const [deleting, setDeleting] = useState<Category | null>(null);

  const done = (rows: Category[]) => {
    queryClient.setQueryData(queryKeys.categories, rows);
  };
  const rows = list.data ?? [];

  return (
    <div className="flex flex-col gap-3">
      {canEdit && (
        <div className="flex justify-end">
          <Button onClick={() => setEditing('new')}>
            <Plus className="h-4 w-4" aria-hidden="true" />
            {t('categories.add')}
          </Button>
        </div>
      )}
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      <table className="w-full rounded-md border bg-background" data-testid="categories-table">
        <thead>
          <tr className="border-b text-sm text-muted-foreground">
            <th className={`${cell} text-start font-medium`}>{t('categories.name')}</th>
            <th className={`${cell} text-start font-medium`}>{t('categories.allowPurchase')}</th>
            <th className={`${cell} text-end font-medium`}>{t('categories.products')}</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {treeOrder(rows).map((c) => {
            const sub = c.parentId !== null;
            return (
              <tr key={c.id} className={classNames('border-b', !c.isActive && 'text-muted-foreground')}>
                <td className={classNames(cell, sub && 'ps-10')}>
                  <span
                    aria-hidden="true"
                    className="me-2 inline-block h-3 w-3 rounded-full align-middle"
                    style={{ backgroundColor: c.color || 'transparent' }}
                  />
                  <span dir="auto" className={classNames(!sub && 'font-medium')}>
                    {c.name}
                  </span>
                  {c.name2 !== '' && (
                    <span dir="auto" className="ms-2 text-muted-foreground">
                      {c.name2}
                    </span>
                  )}
                </td>
                <td className={cell}>{c.allowPurchase ? t('common.yes') : ''}</td>
                <td className={`${cell} text-end tabular`}>{c.products}</td>
                <RowActions shown={canEdit}>
                  <Button variant="ghost" size="sm" onClick={() => setEditing(c)}>
                    {t('common.edit')}
                  </Button>
                  <Button variant="ghost" size="sm" className="text-destructive" onClick={() => setDeleting(c)}>
                    {t('common.delete')}
                  </Button>
                </RowActions>
              </tr>
            );
          })}
        </tbody>
      </table>
      {editing !== null && (
        <CategoryForm
          category={editing === 'new' ? null : editing}
          parents={rows.filter((c) => c.parentId === null)}
          onClose={() => setEditing(null)}
          onDone={done}
        />
      )}
      {deleting && (
        <ReasonDialog
          title={t('products.deleteTitle', { name: deleting.name })}
          confirmLabel={t('common.delete')}
          onConfirm={async (reason) => done(await api.deleteCategory(deleting.id, reason))}
          onClose={() => setDeleting(null)}
        />
      )}
    </div>
  );
}
