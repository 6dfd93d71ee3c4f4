import { useTranslation } from 'react-i18next';

import type { JobCardInput, Vehicle } from '../../bridge/bindings.gen';
import { useTerm } from '../../app/useTerm';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { vehicleLabel } from '../counter/vehicleLabel';
import { digitsOrNull, fuelLevels } from './jobCardForm';

export interface JobVehicleRowProps {
  form: JobCardInput;
  vehicles: Vehicle[];
  onEdit: (patch: Partial<JobCardInput>) => void;
}

/** What came in: the vehicle, its odometer and fuel, and when it is promised back. */
export function JobVehicleRow({ form, vehicles, onEdit }: JobVehicleRowProps) {
  const { t } = useTranslation();
  const term = useTerm();
  return (
    <div className="grid gap-3 md:grid-cols-4">
      <Field id="job-vehicle" label={term('vehicle')}>
        <NativeSelect
          id="job-vehicle"
          aria-label={term('vehicle')}
          value={form.vehicleId ? String(form.vehicleId) : ''}
          onChange={(e) => onEdit({ vehicleId: e.target.value === '' ? 0 : Number(e.target.value) })}
        >
          <option value="">—</option>
          {vehicles.map((v) => (
            <option key={v.id} value={v.id}>
              {vehicleLabel(v)}
            </option>
          ))}
        </NativeSelect>
      </Field>
      <Field id="job-odometer" label={t('pos.odometer')}>
        <Input
          id="job-odometer"
          inputMode="numeric"
          className="text-end tabular"
          value={form.odometerKm === null ? '' : String(form.odometerKm)}
          onChange={(e) => onEdit({ odometerKm: digitsOrNull(e.target.value) })}
        />
      </Field>
      <Field id="job-fuel" label={t('jobs.fuel')}>
        <NativeSelect id="job-fuel" value={form.fuelLevel} onChange={(e) => onEdit({ fuelLevel: e.target.value })}>
          {fuelLevels.map((level) => (
            <option key={level} value={level}>
              {level}
            </option>
          ))}
        </NativeSelect>
      </Field>
      <Field id="job-promised" label={t('jobs.promised')}>
        <Input
          id="job-promised"
          type="datetime-local"
          value={form.promisedAt ?? ''}
          onChange={(e) => onEdit({ promisedAt: e.target.value === '' ? null : e.target.value })}
        />
      </Field>
    </div>
  );
}
