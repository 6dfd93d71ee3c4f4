import { useMutation, useQuery } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { MoneyCategory, MoneyInput, MoneyKind, MoneyRow, PaymentType } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { DateField } from '../../ui/DateField';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { activeCategories, canSaveMoney, moneyForm, moneyInput, otherPaymentTypes, recurrences, type MoneyForm } from './moneyForm';

export interface MoneyDialogProps {
  kind: MoneyKind;
  /** The row being corrected, or null for a new entry. */
  row: MoneyRow | null;
  today: string;
  categories: readonly MoneyCategory[];
  paymentTypes: readonly PaymentType[];
  onClose: () => void;
}

/** Adds or corrects one expense or revenue entry; a correction needs a reason. */
export function MoneyDialog({ kind, row, today, categories, paymentTypes, onClose }: MoneyDialogProps) {
  const { t } = useTranslation();
  const [form, setForm] = useState<MoneyForm>(() => moneyForm(row, today, categories, paymentTypes));
  const staff = useQuery({ ...queries.staff(false), enabled: kind === 'expense' });
  const active = activeCategories(categories);
  // A category added while the dialog is open becomes the choice of a form that had none.
  const current: MoneyForm = { ...form, categoryId: form.categoryId ?? active[0]?.id ?? null };
  const save = useMutation({
    mutationFn: (entry: { input: MoneyInput; reason: string }) => api.saveMoney(kind, row?.id ?? null, entry.input, entry.reason),
    onSuccess: onClose,
  });
  const canSave = canSaveMoney(current, row !== null) && !save.isPending;
  const set = (fields: Partial<MoneyForm>) => setForm((f) => ({ ...f, ...fields }));
  const showsRepeat = kind === 'expense' && !row?.fromRecurring;

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (canSave) save.mutate({ input: moneyInput(kind, current, categories), reason: row ? form.reason : '' });
  };

  return (
    <Dialog open onOpenChange={(open) => !open && !save.isPending && onClose()}>
      <DialogContent className="max-w-2xl">
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t(row ? `money.edit.${kind}` : `money.add.${kind}`)}</DialogTitle>
            <DialogDescription>{t(`money.intro.${kind}`)}</DialogDescription>
          </DialogHeader>
          <div className="grid gap-4 sm:grid-cols-2">
            <Field id="m-amount" label={t('ledger.amount')}>
              <AmountInput id="m-amount" optional autoFocus value={form.amountPaisa} onChange={(amountPaisa) => set({ amountPaisa })} />
            </Field>
            <Field id="m-cat" label={t('money.category')}>
              <NativeSelect id="m-cat" value={current.categoryId ?? ''} onChange={(e) => set({ categoryId: Number(e.target.value) })}>
                {active.map((category) => (
                  <option key={category.id} value={category.id}>
                    {category.name}
                  </option>
                ))}
              </NativeSelect>
            </Field>
            <Field id="m-date" label={t('ledger.date')}>
              <DateField id="m-date" required max={today} value={form.businessDate} onChange={(iso) => iso && set({ businessDate: iso })} />
            </Field>
            <Field id="m-type" label={t('pos.paymentType')}>
              <NativeSelect
                id="m-type"
                value={form.paymentTypeId ?? ''}
                onChange={(e) => set({ paymentTypeId: e.target.value === '' ? null : Number(e.target.value) })}
              >
                <option value="">{t('returns.cash')}</option>
                {otherPaymentTypes(paymentTypes).map((type) => (
                  <option key={type.id} value={type.id}>
                    {type.name}
                  </option>
                ))}
              </NativeSelect>
            </Field>
            <Field id="m-desc" label={t('money.description')}>
              <Input id="m-desc" dir="auto" autoComplete="off" value={form.description} onChange={(e) => set({ description: e.target.value })} />
            </Field>
            <Field id="m-ref" label={t('pos.reference')}>
              <Input id="m-ref" dir="auto" autoComplete="off" value={form.reference} onChange={(e) => set({ reference: e.target.value })} />
            </Field>
            {kind === 'expense' && (
              <Field id="m-staff" label={t('money.staff')}>
                <NativeSelect
                  id="m-staff"
                  value={form.staffId ?? ''}
                  onChange={(e) => set({ staffId: e.target.value === '' ? null : Number(e.target.value) })}
                >
                  <option value="">—</option>
                  {(staff.data ?? []).map((member) => (
                    <option key={member.id} value={member.id}>
                      {member.data.name}
                    </option>
                  ))}
                </NativeSelect>
              </Field>
            )}
            {showsRepeat && (
              <Field id="m-rec" label={t('money.repeat')} hint={form.recurring !== 'none' ? t('money.repeatHint') : undefined}>
                <NativeSelect id="m-rec" value={form.recurring} onChange={(e) => set({ recurring: e.target.value as MoneyForm['recurring'] })}>
                  {recurrences.map((value) => (
                    <option key={value} value={value}>
                      {t(`money.recurring.${value}`)}
                    </option>
                  ))}
                </NativeSelect>
              </Field>
            )}
            {row && (
              <Field id="m-reason" label={t('reason.label')}>
                <Input id="m-reason" dir="auto" autoComplete="off" value={form.reason} onChange={(e) => set({ reason: e.target.value })} />
              </Field>
            )}
          </div>
          {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
          <Button type="submit" disabled={!canSave}>
            {t('common.save')}
          </Button>
        </form>
      </DialogContent>
    </Dialog>
  );
}
