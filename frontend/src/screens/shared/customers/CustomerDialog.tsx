import { useMutation, useQuery } from '@tanstack/react-query';
import { useRef, useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { customerFieldVisible, type FieldStatus } from '../../../app/fieldVisibility';
import { useModule, useStatus } from '../../../app/StatusContext';
import { api } from '../../../bridge/api';
import type { CustomerData, CustomerDetail, CustomerKind, Vehicle } from '../../../bridge/bindings.gen';
import { queries } from '../../../bridge/queries';
import { errorText } from '../../../bridge/result';
import { Alert } from '../../../ui/Alert';
import { AmountInput } from '../../../ui/AmountInput';
import { Button } from '../../../ui/Button';
import { Dialog } from '../../../ui/Dialog';
import { DialogContent } from '../../../ui/DialogContent';
import { DialogHeader } from '../../../ui/DialogHeader';
import { DialogTitle } from '../../../ui/DialogTitle';
import { Field } from '../../../ui/Field';
import { Input } from '../../../ui/Input';
import { NativeSelect } from '../../../ui/NativeSelect';
import { newCustomer, withDiscountKind } from './customerForm';
import { CustomerVehicles } from './CustomerVehicles';
import { DiscountField } from './DiscountField';
import { DuplicatePhoneHint } from './DuplicatePhoneHint';
import { VehicleDialog } from './VehicleDialog';

export interface CustomerDialogProps {
  /** The stored customer to edit, or null for a new one. */
  initial: CustomerDetail | null;
  onClose: () => void;
  /** Every stored change: the customer's own saves and the vehicles saved or removed from here. */
  onSaved?: (customer: CustomerDetail) => void;
}

type TextField = 'name' | 'companyName' | 'phone' | 'phone2' | 'email' | 'address' | 'area' | 'city' | 'cnic' | 'ntn' | 'gstNumber';

const noFields: FieldStatus = { modules: [], productFields: [], customerFields: [] };

/**
 * Adds or edits a customer and, once stored, the customer's vehicles. A new customer saved with
 * vehicles on keeps the form open so the car can be added at once. Texts go as typed: the phone
 * key, uniqueness and every range check belong to the command.
 */
export function CustomerDialog({ initial, onClose, onSaved }: CustomerDialogProps) {
  const { t } = useTranslation();
  const status = useStatus() ?? noFields;
  const gst = useModule('gst');
  const vehiclesOn = useModule('vehicles');
  const visible = (field: string) => customerFieldVisible(status, field);
  const [customer, setCustomer] = useState<CustomerDetail | null>(initial);
  const [data, setData] = useState<CustomerData>(() => initial?.data ?? newCustomer());
  const [creditValid, setCreditValid] = useState(true);
  // Save stays pressable; a press with something missing says what, beside the field concerned.
  const [pressed, setPressed] = useState(false);
  const formRef = useRef<HTMLFormElement>(null);
  const [vehicleOpen, setVehicleOpen] = useState<Vehicle | 'new' | null>(null);

  const staff = useQuery({ ...queries.staff(false), enabled: visible('sales_person') });

  const save = useMutation({
    mutationFn: (record: { id: number | null; data: CustomerData }) => api.saveCustomer(record.id, record.data),
    onSuccess: (stored) => {
      const wasStored = customer !== null;
      setCustomer(stored);
      setData(stored.data);
      onSaved?.(stored);
      if (wasStored || !vehiclesOn) onClose();
    },
  });

  const edit = (patch: Partial<CustomerData>) => {
    setData((d) => ({ ...d, ...patch }));
    save.reset();
  };
  const vehicleSaved = (stored: CustomerDetail) => {
    setCustomer(stored);
    setVehicleOpen(null);
    onSaved?.(stored);
  };

  const nameMissing = data.name.trim() === '';
  const errors: Partial<Record<'name' | 'creditLimitPaisa', string>> = pressed
    ? {
        name: nameMissing ? t('errors.nameRequired') : undefined,
        creditLimitPaisa: creditValid ? undefined : t('validation.amount'),
      }
    : {};
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (save.isPending) return;
    if (nameMissing || !creditValid) {
      setPressed(true);
      formRef.current?.querySelector<HTMLElement>(nameMissing ? '#c-name' : '#c-creditLimitPaisa')?.focus();
      return;
    }
    save.mutate({ id: customer?.id ?? null, data });
  };

  const text = (field: TextField, label: string, extra: { autoFocus?: boolean; type?: string; dir?: string } = {}) => {
    const error = field === 'name' ? errors.name : undefined;
    return (
      <Field id={`c-${field}`} label={label} error={error}>
        <Input
          id={`c-${field}`}
          aria-invalid={error ? 'true' : undefined}
          value={data[field]}
          onChange={(e) => edit({ [field]: e.target.value })}
          {...extra}
        />
      </Field>
    );
  };

  return (
    <>
      <Dialog open onOpenChange={(open) => !open && !save.isPending && onClose()}>
        <DialogContent data-testid="customer-dialog" className="flex max-h-[94vh] max-w-3xl flex-col">
          <DialogHeader>
            <DialogTitle>{t(customer ? 'customers.edit' : 'customers.add')}</DialogTitle>
          </DialogHeader>
          <form ref={formRef} noValidate onSubmit={submit} className="flex min-h-0 flex-col gap-3">
            {/* Only the fields scroll: the buttons stay in sight on a short window. */}
            <div className="grid min-h-0 gap-x-4 gap-y-3 overflow-y-auto p-1 md:grid-cols-2">
              {text('phone', t('customers.phone'), { autoFocus: initial === null, type: 'tel' })}
              {text('name', t('customers.name'), { autoFocus: initial !== null, dir: 'auto' })}
              <DuplicatePhoneHint phone={data.phone} customerId={customer?.id ?? null} />
              <Field id="c-kind" label={t('customers.kind')}>
                <NativeSelect id="c-kind" value={data.kind} onChange={(e) => edit({ kind: e.target.value as CustomerKind })}>
                  <option value="individual">{t('customers.kinds.individual')}</option>
                  <option value="company">{t('customers.kinds.company')}</option>
                </NativeSelect>
              </Field>
              {text('companyName', t('customers.company'), { dir: 'auto' })}
              {text('phone2', t('customers.phone2'), { type: 'tel' })}
              {visible('email') && text('email', t('customers.email'), { type: 'email' })}
              {text('address', t('customers.address'), { dir: 'auto' })}
              {text('area', t('customers.area'), { dir: 'auto' })}
              {text('city', t('customers.city'), { dir: 'auto' })}
              {visible('cnic') && text('cnic', t('customers.cnic'))}
              {(visible('ntn') || data.kind === 'company') && text('ntn', t('customers.ntn'))}
              {gst && text('gstNumber', t('customers.gstNumber'))}
              {visible('sales_person') && (
                <Field id="c-salesPersonId" label={t('customers.salesPerson')}>
                  <NativeSelect
                    id="c-salesPersonId"
                    value={data.salesPersonId ?? ''}
                    onChange={(e) => edit({ salesPersonId: e.target.value === '' ? null : Number(e.target.value) })}
                  >
                    <option value="">{t('common.none')}</option>
                    {(staff.data ?? []).map((member) => (
                      <option key={member.id} value={member.id}>
                        {member.data.name}
                      </option>
                    ))}
                  </NativeSelect>
                </Field>
              )}
              <DiscountField
                kind={data.discountKind}
                value={data.maxDiscountValue}
                onKind={(kind) => {
                  setData((d) => withDiscountKind(d, kind));
                  save.reset();
                }}
                onValue={(value) => edit({ maxDiscountValue: value })}
              />
              {visible('credit_limit') && (
                <Field id="c-creditLimitPaisa" label={t('customers.creditLimit')} error={errors.creditLimitPaisa}>
                  <AmountInput
                    id="c-creditLimitPaisa"
                    optional
                    value={data.creditLimitPaisa}
                    onValid={setCreditValid}
                    onChange={(paisa) => edit({ creditLimitPaisa: paisa })}
                  />
                </Field>
              )}
              <Field id="c-notes" label={t('customers.notes')} className="md:col-span-2">
                <textarea
                  id="c-notes"
                  dir="auto"
                  rows={2}
                  value={data.notes}
                  onChange={(e) => edit({ notes: e.target.value })}
                  className="w-full rounded-md border border-input bg-background px-3 py-2 text-base focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
                />
              </Field>
              {customer && visible('vehicles') && (
                <CustomerVehicles vehicles={customer.vehicles} focusAdd={initial === null} onOpen={(vehicle) => setVehicleOpen(vehicle ?? 'new')} />
              )}
            </div>
            {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
            <div className="flex justify-end gap-2">
              {/* Named apart from the dialog's own × button: leaving a stored customer is done, a new one cancelled. */}
              <Button variant="outline" onClick={onClose} disabled={save.isPending}>
                {t(customer ? 'common.done' : 'common.cancel')}
              </Button>
              <Button type="submit" disabled={save.isPending}>
                {t('common.save')}
              </Button>
            </div>
          </form>
        </DialogContent>
      </Dialog>
      {customer && vehicleOpen && (
        <VehicleDialog
          customerId={customer.id}
          vehicle={vehicleOpen === 'new' ? null : vehicleOpen}
          onClose={() => setVehicleOpen(null)}
          onSaved={vehicleSaved}
        />
      )}
    </>
  );
}
