import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { MoneyCategory, MoneyKind } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Input } from '../../ui/Input';

interface CategoryChange {
  id: number | null;
  name: string;
  isActive: boolean;
}

/** Adds categories and switches them on or off; a category is never renamed or deleted here. */
export function MoneyCategoriesDialog({ kind, categories, onClose }: { kind: MoneyKind; categories: readonly MoneyCategory[]; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [name, setName] = useState('');
  const change = useMutation({
    mutationFn: (c: CategoryChange) => api.saveMoneyCategory(c.id, kind, c.name, c.isActive),
    onSuccess: (list) => {
      queryClient.setQueryData(queryKeys.moneyCategories(kind), list);
      setName('');
    },
  });

  const add = (e: FormEvent) => {
    e.preventDefault();
    if (name.trim() !== '' && !change.isPending) change.mutate({ id: null, name, isActive: true });
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent>
        <DialogHeader>
          <DialogTitle>{t('money.categories')}</DialogTitle>
        </DialogHeader>
        <form noValidate onSubmit={add} className="flex gap-2">
          <Input
            autoFocus
            dir="auto"
            aria-label={t('money.newCategory')}
            placeholder={t('money.newCategory')}
            value={name}
            onChange={(e) => setName(e.target.value)}
          />
          <Button type="submit" disabled={name.trim() === '' || change.isPending}>
            {t('common.add')}
          </Button>
        </form>
        {change.isError && <Alert variant="destructive">{errorText(t, change.error)}</Alert>}
        <ul className="flex max-h-80 flex-col gap-1 overflow-y-auto">
          {categories.map((category) => (
            <li key={category.id} className="flex items-center justify-between gap-2 rounded-md border px-3 py-1.5">
              <span dir="auto" className={classNames(!category.isActive && 'text-muted-foreground line-through')}>
                {category.name}
              </span>
              <Button
                size="sm"
                variant="ghost"
                disabled={change.isPending}
                onClick={() => change.mutate({ id: category.id, name: category.name, isActive: !category.isActive })}
              >
                {t(category.isActive ? 'common.inactive' : 'common.active')}
              </Button>
            </li>
          ))}
        </ul>
      </DialogContent>
    </Dialog>
  );
}
