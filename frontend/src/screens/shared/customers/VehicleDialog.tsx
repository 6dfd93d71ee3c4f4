import { useMutation } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { useTerm } from '../../../app/useTerm';
import { api } from '../../../bridge/api';
import type { CustomerDetail, Vehicle, VehicleData, VehicleType } from '../../../bridge/bindings.gen';
import { errorText } from '../../../bridge/result';
import { formatNumber } from '../../../i18n/format';
import { Alert } from '../../../ui/Alert';
import { Button } from '../../../ui/Button';
import { Dialog } from '../../../ui/Dialog';
import { DialogContent } from '../../../ui/DialogContent';
import { DialogHeader } from '../../../ui/DialogHeader';
import { DialogTitle } from '../../../ui/DialogTitle';
import { Field } from '../../../ui/Field';
import { Input } from '../../../ui/Input';
import { NativeSelect } from '../../../ui/NativeSelect';
import { ReasonDialog } from '../../../ui/ReasonDialog';
import { intervalPresets, newVehicle, nextDueKm, presetText, vehicleTypes, wholeNumber } from './customerForm';

export interface VehicleDialogProps {
  customerId: number;
  /** The stored vehicle, or null for a new one. */
  vehicle: Vehicle | null;
  onClose: () => void;
  /** The owner as stored after the save or removal. */
  onSaved: (customer: CustomerDetail) => void;
}

type NumberField = 'modelYear' | 'lastOdometerKm' | 'intervalKm';

const numberText = (value: number | null) => (value === null ? '' : String(value));

/**
 * Adds or edits one of a customer's vehicles. The registration goes as typed: the plate key, the
 * capitals and every range check are the command's.
 */
export function VehicleDialog({ customerId, vehicle, onClose, onSaved }: VehicleDialogProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const [data, setData] = useState<VehicleData>(() => vehicle?.data ?? newVehicle(customerId));
  // The whole-number boxes keep their text as typed; the values are read from it.
  const [numbers, setNumbers] = useState<Record<NumberField, string>>(() => ({
    modelYear: numberText(data.modelYear),
    lastOdometerKm: numberText(data.lastOdometerKm),
    intervalKm: numberText(data.intervalKm),
  }));
  const [deleting, setDeleting] = useState(false);

  const form: VehicleData = {
    ...data,
    modelYear: wholeNumber(numbers.modelYear),
    lastOdometerKm: wholeNumber(numbers.lastOdometerKm),
    intervalKm: wholeNumber(numbers.intervalKm),
  };
  const save = useMutation({ mutationFn: (input: VehicleData) => api.saveVehicle(vehicle?.id ?? null, input), onSuccess: onSaved });

  const edit = (patch: Partial<VehicleData>) => {
    setData((d) => ({ ...d, ...patch }));
    save.reset();
  };
  const editNumber = (field: NumberField, text: string) => {
    setNumbers((n) => ({ ...n, [field]: text }));
    save.reset();
  };

  const regMissing = form.regNo.trim() === '';
  const ready = !regMissing && !save.isPending;
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (ready) save.mutate(form);
  };
  const due = nextDueKm(form);

  const numberBox = (id: string, field: NumberField, label: string) => (
    <Field id={id} label={label}>
      <Input id={id} inputMode="numeric" className="tabular" value={numbers[field]} onChange={(e) => editNumber(field, e.target.value)} />
    </Field>
  );

  return (
    <>
      <Dialog open onOpenChange={(open) => !open && !save.isPending && onClose()}>
        <DialogContent className="max-w-xl" data-testid="vehicle-dialog">
          <DialogHeader>
            <DialogTitle>{t(vehicle ? 'customers.editVehicle' : 'customers.addVehicle')}</DialogTitle>
          </DialogHeader>
          <form onSubmit={submit} className="grid gap-4 sm:grid-cols-2">
            <Field id="v-reg" label={t('customers.regNo')}>
              <Input id="v-reg" autoFocus className="font-mono uppercase" value={data.regNo} onChange={(e) => edit({ regNo: e.target.value })} />
            </Field>
            <Field id="v-type" label={t('customers.vehicleType')}>
              <NativeSelect id="v-type" value={data.vehicleType} onChange={(e) => edit({ vehicleType: e.target.value as VehicleType })}>
                {vehicleTypes.map((type) => (
                  <option key={type} value={type}>
                    {t(`vehicleTypes.${type}`)}
                  </option>
                ))}
              </NativeSelect>
            </Field>
            <Field id="v-make" label={t('customers.make')}>
              <Input id="v-make" dir="auto" value={data.make} onChange={(e) => edit({ make: e.target.value })} />
            </Field>
            <Field id="v-model" label={t('customers.model')}>
              <Input id="v-model" dir="auto" value={data.model} onChange={(e) => edit({ model: e.target.value })} />
            </Field>
            {numberBox('v-year', 'modelYear', t('customers.modelYear'))}
            <Field id="v-color" label={t('customers.color')}>
              <Input id="v-color" dir="auto" value={data.color} onChange={(e) => edit({ color: e.target.value })} />
            </Field>
            {numberBox('v-odo', 'lastOdometerKm', t('customers.odometer'))}
            <div className="flex flex-col gap-1.5">
              {numberBox('v-int', 'intervalKm', t('customers.interval'))}
              <div className="flex gap-2">
                {intervalPresets.map((km) => (
                  <Button
                    key={km}
                    size="sm"
                    variant={form.intervalKm === km ? 'default' : 'outline'}
                    aria-pressed={form.intervalKm === km}
                    onClick={() => editNumber('intervalKm', String(km))}
                  >
                    {presetText(km)}
                  </Button>
                ))}
              </div>
            </div>
            {due !== null && (
              <p data-testid="next-due" className="font-medium sm:col-span-2">
                {t('customers.nextDue', { km: formatNumber(due, 0) })}
              </p>
            )}
            {save.isError && (
              <Alert variant="destructive" className="sm:col-span-2">
                {errorText(t, save.error)}
              </Alert>
            )}
            <div className="flex items-center gap-2 sm:col-span-2">
              {vehicle && (
                <Button variant="destructive" onClick={() => setDeleting(true)}>
                  {t('common.delete')}
                </Button>
              )}
              {/* Save stays off without a registration; it says so, to the eye and to a screen reader. */}
              {regMissing && (
                <p id="v-save-missing" className="ms-auto text-sm text-muted-foreground">
                  {t('errors.regRequired')}
                </p>
              )}
              <Button
                type="submit"
                className={regMissing ? undefined : 'ms-auto'}
                disabled={!ready}
                aria-describedby={regMissing ? 'v-save-missing' : undefined}
              >
                {t('common.save')}
              </Button>
            </div>
          </form>
        </DialogContent>
      </Dialog>
      {vehicle && deleting && (
        <ReasonDialog
          title={t('customers.deleteVehicleTitle', { reg: vehicle.data.regNo })}
          confirmLabel={`${t('common.delete')} ${term('vehicle').toLowerCase()}`}
          onConfirm={(reason) => api.deleteVehicle(vehicle.id, reason).then(onSaved)}
          onClose={() => setDeleting(false)}
        />
      )}
    </>
  );
}
