import { Car, Plus } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';

import { useTerm } from '../../../app/useTerm';
import type { Vehicle } from '../../../bridge/bindings.gen';
import { Button } from '../../../ui/Button';
import { vehicleDescription, vehicleMileage } from './customerForm';

export interface CustomerVehiclesProps {
  vehicles: Vehicle[];
  /** Just after a new customer is stored: the next step is the car, so "Add vehicle" takes the focus. */
  focusAdd: boolean;
  /** Opens the vehicle form: for one vehicle, or empty (null). */
  onOpen: (vehicle: Vehicle | null) => void;
}

/** The customer's vehicles inside the customer form, one button each, and "Add vehicle". */
export function CustomerVehicles({ vehicles, focusAdd, onOpen }: CustomerVehiclesProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const section = useRef<HTMLElement>(null);
  const shown = useRef(vehicles);

  // A vehicle just saved or removed sits at the end of a long form: bring the list into sight.
  useEffect(() => {
    if (shown.current === vehicles) return;
    shown.current = vehicles;
    section.current?.scrollIntoView?.({ block: 'nearest' });
  }, [vehicles]);

  return (
    <section ref={section} data-testid="customer-vehicles" className="flex flex-col gap-2 md:col-span-2">
      <div className="flex items-center justify-between">
        <h3 className="font-semibold">{term('vehicles')}</h3>
        <Button size="sm" variant="outline" autoFocus={focusAdd} onClick={() => onOpen(null)}>
          <Plus className="h-4 w-4" aria-hidden="true" />
          {t('customers.addVehicle')}
        </Button>
      </div>
      {vehicles.map((vehicle) => (
        <button
          key={vehicle.id}
          type="button"
          onClick={() => onOpen(vehicle)}
          className="flex items-center gap-3 rounded-md border px-3 py-2 text-start hover:bg-accent"
        >
          <Car className="h-4 w-4 shrink-0 text-muted-foreground" aria-hidden="true" />
          <span className="font-mono font-bold">{vehicle.data.regNo}</span>
          <span dir="auto">{vehicleDescription(vehicle.data)}</span>
          <span className="ms-auto text-sm text-muted-foreground tabular">{vehicleMileage(vehicle, (km) => t('customers.nextDue', { km }))}</span>
        </button>
      ))}
    </section>
  );
}
