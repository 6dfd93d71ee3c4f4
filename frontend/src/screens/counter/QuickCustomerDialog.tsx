import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { CustomerData, CustomerDetail, VehicleData } from '../../bridge/bindings.gen';
import { errorText } from '../../bridge/result';
import { useModule } from '../../app/StatusContext';
import { useTerm } from '../../app/useTerm';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';

export interface QuickCustomerDialogProps {
  onClose: () => void;
  /** The stored customer, with the vehicle just added when a registration was typed. */
  onSaved: (customer: CustomerDetail) => void;
}

const newCustomer: CustomerData = {
  kind: 'individual',
  name: '',
  companyName: '',
  phone: '',
  phone2: '',
  email: '',
  address: '',
  area: '',
  city: '',
  cnic: '',
  ntn: '',
  gstNumber: '',
  salesPersonId: null,
  discountKind: 'none',
  maxDiscountValue: 0,
  creditLimitPaisa: null,
  notes: '',
  isActive: true,
};

function newVehicle(customerId: number, regNo: string): VehicleData {
  return {
    customerId,
    regNo,
    vehicleType: 'car',
    make: '',
    model: '',
    modelYear: null,
    color: '',
    lastOdometerKm: null,
    intervalKm: null,
    notes: '',
    isActive: true,
  };
}

/**
 * Adds a customer at the counter without leaving the sale: mobile, name and, with vehicles on, the
 * registration. Texts go as typed; the commands own the phone and plate keys and every check.
 */
export function QuickCustomerDialog({ onClose, onSaved }: QuickCustomerDialogProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const vehicles = useModule('vehicles');
  const queryClient = useQueryClient();
  const [phone, setPhone] = useState('');
  const [name, setName] = useState('');
  const [regNo, setRegNo] = useState('');
  // Once the customer is stored, a retry after a refused vehicle updates it instead of adding a twin.
  const [storedId, setStoredId] = useState<number | null>(null);

  const save = useMutation({
    mutationFn: async () => {
      const customer = await api.saveCustomer(storedId, { ...newCustomer, name, phone });
      setStoredId(customer.id);
      if (!vehicles || regNo.trim() === '') return customer;
      return api.saveVehicle(null, newVehicle(customer.id, regNo));
    },
    onSuccess: (customer) => {
      void queryClient.invalidateQueries({ queryKey: ['customers'] });
      onSaved(customer);
    },
  });

  // Every edit clears a shown refusal.
  const edit = (set: (text: string) => void, text: string) => {
    set(text);
    save.reset();
  };
  const ready = name.trim() !== '' && !save.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) save.mutate();
  };

  return (
    <Dialog open onOpenChange={(open) => !open && !save.isPending && onClose()}>
      <DialogContent className="max-w-lg">
        <DialogHeader>
          <DialogTitle>{t('pos.newCustomer', { customer: term('customer') })}</DialogTitle>
        </DialogHeader>
        <form onSubmit={submit} className="flex flex-col gap-4">
          <Field id="c-phone" label={t('customers.phone')}>
            <Input id="c-phone" type="tel" autoFocus value={phone} onChange={(e) => edit(setPhone, e.target.value)} />
          </Field>
          <Field id="c-name" label={t('customers.name')}>
            <Input id="c-name" dir="auto" value={name} onChange={(e) => edit(setName, e.target.value)} />
          </Field>
          {vehicles && (
            <Field id="v-reg" label={t('customers.regNo')}>
              <Input id="v-reg" className="font-mono uppercase" value={regNo} onChange={(e) => edit(setRegNo, e.target.value)} />
            </Field>
          )}
          {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={onClose} disabled={save.isPending}>
              {t('common.close')}
            </Button>
            <Button type="submit" disabled={!ready}>
              {t('common.save')}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
