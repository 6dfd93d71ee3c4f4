// What the customer picker offers, in order: the vehicle whose registration was typed (it brings
// its owner and itself at once), then the matching customers except that owner, who is already
// on offer through the vehicle.

import type { CustomerRow, VehicleLookup } from '../../bridge/bindings.gen';

export type PickerOption = { kind: 'vehicle'; lookup: VehicleLookup } | { kind: 'customer'; row: CustomerRow };

export function pickerOptions(vehicle: VehicleLookup | null, customers: CustomerRow[]): PickerOption[] {
  if (!vehicle) return customers.map((row) => ({ kind: 'customer', row }));
  const ownerId = vehicle.vehicle.data.customerId;
  return [
    { kind: 'vehicle', lookup: vehicle },
    ...customers.filter((row) => row.id !== ownerId).map((row): PickerOption => ({ kind: 'customer', row })),
  ];
}

/** The customer and vehicle that taking an option puts on the bill. */
export function pickedBy(option: PickerOption): { customerId: number; vehicleId: number | null } {
  return option.kind === 'vehicle'
    ? { customerId: option.lookup.vehicle.data.customerId, vehicleId: option.lookup.vehicle.id }
    : { customerId: option.row.id, vehicleId: null };
}
