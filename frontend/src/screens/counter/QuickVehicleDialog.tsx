import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { CustomerDetail, VehicleType } from '../../bridge/bindings.gen';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';

export interface QuickVehicleDialogProps {
  customerId: number;
  onClose: () => void;
  /** The customer as stored, the new vehicle among their vehicles. */
  onSaved: (customer: CustomerDetail) => void;
}

const TYPES: VehicleType[] = ['car', 'bike', 'suv', 'van', 'pickup', 'truck', 'rickshaw', 'other'];

/**
 * Adds a vehicle to the bill's customer without leaving the sale: registration, type, make and
 * model. The native side owns the plate's key and every check.
 */
export function QuickVehicleDialog({ customerId, onClose, onSaved }: QuickVehicleDialogProps) {
  const { t } = useTranslation();
  const [regNo, setRegNo] = useState('');
  const [vehicleType, setVehicleType] = useState<VehicleType>('car');
  const [make, setMake] = useState('');
  const [model, setModel] = useState('');

  const save = useMutation({
    mutationFn: () =>
      api.saveVehicle(null, {
        customerId,
        regNo,
        vehicleType,
        make,
        model,
        modelYear: null,
        color: '',
        lastOdometerKm: null,
        intervalKm: null,
        notes: '',
        isActive: true,
      }),
    onSuccess: onSaved,
  });

  const edit = (set: (text: string) => void, text: string) => {
    set(text);
    save.reset();
  };
  const ready = regNo.trim() !== '' && !save.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) save.mutate();
  };

  return (
    <Dialog open onOpenChange={(open) => !open && !save.isPending && onClose()}>
      <DialogContent className="max-w-lg">
        <DialogHeader>
          <DialogTitle>{t('customers.addVehicle')}</DialogTitle>
        </DialogHeader>
        <form onSubmit={submit} className="grid gap-4 sm:grid-cols-2">
          <Field id="qv-reg" label={t('customers.regNo')}>
            <Input id="qv-reg" autoFocus className="font-mono uppercase" value={regNo} onChange={(e) => edit(setRegNo, e.target.value)} />
          </Field>
          <Field id="qv-type" label={t('customers.vehicleType')}>
            <NativeSelect id="qv-type" value={vehicleType} onChange={(e) => setVehicleType(e.target.value as VehicleType)}>
              {TYPES.map((type) => (
                <option key={type} value={type}>
                  {t(`vehicleTypes.${type}`)}
                </option>
              ))}
            </NativeSelect>
          </Field>
          <Field id="qv-make" label={t('customers.make')}>
            <Input id="qv-make" dir="auto" value={make} onChange={(e) => edit(setMake, e.target.value)} />
          </Field>
          <Field id="qv-model" label={t('customers.model')}>
            <Input id="qv-model" dir="auto" value={model} onChange={(e) => edit(setModel, e.target.value)} />
          </Field>
          {save.isError && (
            <Alert variant="destructive" className="sm:col-span-2">
              {errorText(t, save.error)}
            </Alert>
          )}
          <div className="flex justify-end gap-2 sm:col-span-2">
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
