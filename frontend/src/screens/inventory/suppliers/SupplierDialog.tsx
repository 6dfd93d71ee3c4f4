import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../../bridge/api';
import type { Supplier, SupplierData } from '../../../bridge/bindings.gen';
import { errorText } from '../../../bridge/result';
import { Alert } from '../../../ui/Alert';
import { Button } from '../../../ui/Button';
import { CheckRow } from '../../../ui/CheckRow';
import { Dialog } from '../../../ui/Dialog';
import { DialogContent } from '../../../ui/DialogContent';
import { DialogHeader } from '../../../ui/DialogHeader';
import { DialogTitle } from '../../../ui/DialogTitle';
import { Field } from '../../../ui/Field';
import { Input } from '../../../ui/Input';

export interface SupplierDialogProps {
  supplier: Supplier | null;
  onClose: () => void;
}

const blank: SupplierData = {
  companyName: '',
  contactPerson: '',
  phone: '',
  phone2: '',
  email: '',
  address: '',
  city: '',
  ntn: '',
  notes: '',
  isActive: true,
};

type TextField = Exclude<keyof SupplierData, 'isActive' | 'notes'>;
const fields: readonly TextField[] = ['companyName', 'contactPerson', 'phone', 'phone2', 'email', 'city', 'address', 'ntn'];
const labels: Record<TextField, string> = {
  companyName: 'suppliers.company',
  contactPerson: 'suppliers.contact',
  phone: 'suppliers.phone',
  phone2: 'suppliers.phone2',
  email: 'suppliers.email',
  city: 'suppliers.city',
  address: 'suppliers.address',
  ntn: 'suppliers.ntn',
};

export function SupplierDialog({ supplier, onClose }: SupplierDialogProps) {
  const { t } = useTranslation();
  const [form, setForm] = useState<SupplierData>(() => supplier?.data ?? blank);
  const save = useMutation({
    mutationFn: (input: SupplierData) => api.saveSupplier(supplier?.id ?? null, input),
    onSuccess: onClose,
  });
  const set = (patch: Partial<SupplierData>) => {
    save.reset();
    setForm((f) => ({ ...f, ...patch }));
  };
  const canSave = form.companyName.trim() !== '' && !save.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (canSave) save.mutate(form);
  };

  return (
    <Dialog open onOpenChange={(open) => !open && !save.isPending && onClose()}>
      <DialogContent className="max-w-2xl">
        <form noValidate onSubmit={submit} className="grid gap-4">
          <DialogHeader>
            <DialogTitle>{t(supplier ? 'suppliers.edit' : 'suppliers.add')}</DialogTitle>
          </DialogHeader>
          <div className="grid grid-cols-2 gap-4">
            {fields.map((name, i) => (
              <Field key={name} id={`s-${name}`} label={t(labels[name])}>
                <Input id={`s-${name}`} autoFocus={i === 0} value={form[name]} onChange={(e) => set({ [name]: e.target.value })} />
              </Field>
            ))}
            <Field id="s-notes" label={t('suppliers.notes')} className="col-span-2">
              <textarea
                id="s-notes"
                rows={2}
                value={form.notes}
                onChange={(e) => set({ notes: e.target.value })}
                className="rounded-md border border-input bg-background px-3 py-2 text-base"
              />
            </Field>
            <CheckRow id="s-isActive" label={t('common.active')} checked={form.isActive} onChange={(isActive) => set({ isActive })} />
          </div>
          {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={onClose}>
              {t('common.cancel')}
            </Button>
            <Button type="submit" disabled={!canSave}>
              {t('common.save')}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
