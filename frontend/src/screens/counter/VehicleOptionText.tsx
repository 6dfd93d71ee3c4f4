import type { VehicleLookup } from '../../bridge/bindings.gen';

/** A found vehicle: its registration, what it is, and whose it is. */
export function VehicleOptionText({ lookup }: { lookup: VehicleLookup }) {
  const { regNo, make, model } = lookup.vehicle.data;
  const kind = [make, model].filter((part) => part !== '').join(' ');
  return (
    <div className="min-w-0 flex-1 truncate">
      <span dir="auto" className="font-mono font-bold">
        {regNo}
      </span>
      {kind !== '' && (
        <span dir="auto" className="ms-2 text-muted-foreground">
          {kind}
        </span>
      )}
      <span dir="auto" className="ms-2">
        · {lookup.ownerName}
      </span>
    </div>
  );
}
