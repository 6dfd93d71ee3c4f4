import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { Plus } from 'lucide-react';
import { useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../app/StatusContext';
import { useTerm } from '../../app/useTerm';
import type { CustomerDetail, CustomerFilter } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { SearchInput } from '../../ui/SearchInput';
import { useDebounced } from '../../ui/useDebounced';
import { CustomerDialog } from '../shared/customers/CustomerDialog';
import { PickerOptionItem } from './PickerOptionItem';
import { pickedBy, pickerOptions, type PickerOption } from './pickerOptions';

export interface CustomerPickerProps {
  /** A customer was chosen, with the vehicle when it was found by its registration (else null). */
  onPick: (customerId: number, vehicleId: number | null) => void;
  /** The bill is to be a walk-in sale. */
  onWalkin: () => void;
  /** Closed without a choice (Escape, the overlay, the close button). */
  onClose: () => void;
}

const SHOWN = 8;
/** Shorter texts are no registration: they would only find vehicles by accident. */
const VEHICLE_MIN = 3;

function customerFilter(q: string): CustomerFilter {
  return { q, kind: null, salesPersonId: null, outstanding: false, dormantDays: null, today: null, includeInactive: false, limit: SHOWN, offset: 0 };
}

/**
 * Chooses who a bill is for, from the keyboard: by name, phone or (with vehicles on) registration,
 * which brings the vehicle and its owner at once. It can also add a customer on the spot or make
 * the bill a walk-in sale. The ranking and the reading of registrations are the native side's.
 */
export function CustomerPicker({ onPick, onWalkin, onClose }: CustomerPickerProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const vehicles = useModule('vehicles');
  const [text, setText] = useState('');
  const [highlight, setHighlight] = useState(0);
  const [adding, setAdding] = useState(false);
  const added = useRef<CustomerDetail | null>(null);

  const q = useDebounced(text.trim(), 120);
  const filter = customerFilter(q);
  const customers = useQuery({ ...queries.customers(filter), enabled: q !== '', placeholderData: keepPreviousData });
  const lookForVehicle = vehicles && q.length >= VEHICLE_MIN;
  const vehicle = useQuery({ ...queries.findVehicle(q), enabled: lookForVehicle });

  const shown = text.trim() !== '' && q !== '';
  const options: PickerOption[] = shown
    ? pickerOptions(lookForVehicle ? (vehicle.data ?? null) : null, customers.isError ? [] : (customers.data?.rows ?? []))
    : [];
  const searching = customers.isFetching || (lookForVehicle && vehicle.isFetching);
  const current = Math.min(highlight, options.length - 1);

  const take = (option: PickerOption) => {
    const { customerId, vehicleId } = pickedBy(option);
    onPick(customerId, vehicleId);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLDivElement>) => {
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      setHighlight(Math.max(0, Math.min(current + 1, options.length - 1)));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      setHighlight(Math.max(current - 1, 0));
    } else if (e.key === 'Enter') {
      e.preventDefault();
      if (current >= 0) take(options[current]);
    }
  };

  // The new customer is picked when the form closes, not at its first save: the form stays open
  // after that save so that vehicles can be added.
  if (adding) {
    return (
      <CustomerDialog
        initial={null}
        onSaved={(customer) => (added.current = customer)}
        onClose={() => {
          const customer = added.current;
          if (customer) onPick(customer.id, customer.vehicles[0]?.id ?? null);
          else setAdding(false);
        }}
      />
    );
  }

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-2xl">
        <DialogHeader>
          <DialogTitle>{t('pos.findCustomer', { customer: term('customer') })}</DialogTitle>
          <DialogDescription>{t(vehicles ? 'pos.findCustomerHintVehicle' : 'pos.findCustomerHint')}</DialogDescription>
        </DialogHeader>
        <div onKeyDown={onKeyDown} className="flex flex-col gap-3">
          <SearchInput
            autoFocus
            value={text}
            placeholder={t('pos.customerSearch')}
            onChange={(next) => {
              setText(next);
              setHighlight(0);
            }}
          />
          {customers.isError && <Alert variant="destructive">{errorText(t, customers.error)}</Alert>}
          <ul role="listbox" aria-label={term('customers')} className="flex max-h-80 flex-col gap-1 overflow-y-auto">
            {options.map((option, i) => (
              <PickerOptionItem
                key={option.kind === 'vehicle' ? 'vehicle' : option.row.id}
                option={option}
                highlighted={i === current}
                onTake={() => take(option)}
              />
            ))}
          </ul>
          {shown && options.length === 0 && !searching && <p className="px-3 text-muted-foreground">{t('common.noResults')}</p>}
        </div>
        <div className="flex justify-between gap-2">
          <Button variant="outline" onClick={() => setAdding(true)}>
            <Plus className="h-4 w-4" aria-hidden="true" />
            {t('pos.newCustomer', { customer: term('customer') })}
          </Button>
          <Button variant="ghost" onClick={onWalkin}>
            {t('pos.walkin')}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
