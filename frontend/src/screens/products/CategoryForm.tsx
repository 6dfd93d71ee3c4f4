import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../app/StatusContext';
import { api } from '../../bridge/api';
import type { Category, CategoryInput } from '../../bridge/bindings.gen';
import { errorText } from '../../bridge/result';
import { digitsOnly } from '../../lib/decimalText';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { CheckRow } from '../../ui/CheckRow';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { CommissionFields } from './CommissionFields';

export interface CategoryFormProps {
  /** The category as listed, or null for a new one. */
  category: Category | null;
  /** The top-level categories. */
  parents: readonly Category[];
  onClose: () => void;
  onDone: (list: Category[]) => void;
}

export const DEFAULT_COLOR = '#1F2A66';

export const newCategory: CategoryInput = {
  parentId: null,
  code: '',
  name: '',
  name2: '',
  color: DEFAULT_COLOR,
  allowPurchase: false,
  commissionKind: 'none',
  commissionValue: 0,
  loyaltyPointsPer100Rupees: 1,
  isActive: true,
};

/** Adds or edits a category: names, where it sits, colour, buy-back, commission and loyalty rate. */
export function CategoryForm({ category, parents, onClose, onDone }: CategoryFormProps) {
  const { t } = useTranslation();
  const [form, setForm] = useState<CategoryInput>(() => category ?? newCategory);
  const save = useMutation({
    mutationFn: (input: CategoryInput) => api.saveCategory(category?.id ?? null, input),
    onSuccess: (list) => {
      onDone(list);
      onClose();
    },
  });
  const commissionOn = useModule('commission');
  const loyaltyOn = useModule('loyalty');

  const set = (patch: Partial<CategoryInput>) => setForm((now) => ({ ...now, ...patch }));
  const ready = form.name.trim() !== '' && !save.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) save.mutate(form);
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent aria-describedby={undefined}>
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t(category ? 'categories.edit' : 'categories.add')}</DialogTitle>
          </DialogHeader>
          <Field id="category-name" label={t('categories.name')}>
            <Input id="category-name" dir="auto" autoFocus autoComplete="off" value={form.name} onChange={(e) => set({ name: e.target.value })} />
          </Field>
          <Field id="category-name2" label={t('products.name2')}>
            <Input id="category-name2" dir="auto" autoComplete="off" value={form.name2} onChange={(e) => set({ name2: e.target.value })} />
          </Field>
          <div className="grid grid-cols-[1fr_auto] gap-3">
            <Field id="category-parent" label={t('categories.parent')}>
              <NativeSelect
                id="category-parent"
                value={form.parentId ?? ''}
                onChange={(e) => set({ parentId: e.target.value === '' ? null : Number(e.target.value) })}
              >
                <option value="">{t('categories.topLevel')}</option>
                {parents
                  .filter((p) => p.id !== category?.id)
                  .map((p) => (
                    <option key={p.id} value={p.id}>
                      {p.name}
                    </option>
                  ))}
              </NativeSelect>
            </Field>
            <Field id="category-color" label={t('categories.color')}>
              <input
                id="category-color"
                type="color"
                className="h-10 w-16 rounded-md border border-input bg-background"
                value={form.color || DEFAULT_COLOR}
                onChange={(e) => set({ color: e.target.value.toUpperCase() })}
              />
            </Field>
          </div>
          <CheckRow
            id="category-allow-purchase"
            label={t('categories.allowPurchase')}
            hint={t('categories.allowPurchaseHint')}
            checked={form.allowPurchase}
            onChange={(allowPurchase) => set({ allowPurchase })}
          />
          {commissionOn && (
            <CommissionFields
              idPrefix="category"
              kinds={['none', 'fixed', 'percent']}
              kind={form.commissionKind}
              value={form.commissionValue}
              onChange={(commissionKind, commissionValue) => set({ commissionKind, commissionValue })}
            />
          )}
          {loyaltyOn && (
            <Field id="category-loyalty" label={t('categories.loyalty')}>
              <Input
                id="category-loyalty"
                inputMode="numeric"
                value={String(form.loyaltyPointsPer100Rupees)}
                onChange={(e) => set({ loyaltyPointsPer100Rupees: Number(digitsOnly(e.target.value) || '0') })}
              />
            </Field>
          )}
          <CheckRow id="category-active" label={t('common.active')} checked={form.isActive} onChange={(isActive) => set({ isActive })} />
          {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
          <Button type="submit" disabled={!ready}>
            {t('common.save')}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
