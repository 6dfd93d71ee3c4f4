import type { Vehicle } from '../bridge/bindings.gen';

/** How the counter names a vehicle in its choice: registration, make and model, the empty ones dropped. */
export function vehicleLabel(vehicle: Vehicle): string {
  return [vehicle.data.regNo, vehicle.data.make, vehicle.data.model].filter((part) => part !== '').join(' · ');
}
