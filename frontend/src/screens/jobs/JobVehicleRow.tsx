import { useTranslation } from 'react-i18next';

import { useTerm } from '../../app/useTerm';
import type { JobCardInput, Vehicle } from '../../bridge/bindings.gen';
import { vehicleLabel } from '../../lib/vehicleLabel';
import { DateField } from '../../ui/DateField';
import { FaultRow } from '../../ui/FaultRow';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { TimeField } from '../../ui/TimeField';
import { digitsOrNull, fuelLevels, joinPromised, splitPromised } from './jobCardForm';

export interface JobVehicleRowProps {
  form: JobCardInput;
  vehicles: Vehicle[];
  onEdit: (patch: Partial<JobCardInput>) => void;
}

/** What came in: the vehicle, its odometer and fuel, and when it is promised back. */
export function JobVehicleRow({ form, vehicles, onEdit }: JobVehicleRowProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const promised = splitPromised(form.promisedAt);
  return (
    // The promised box takes the widest column: a whole date, its calendar button and the hour.
    <div className="grid gap-3 md:grid-cols-[2fr_1fr_1fr_3fr]">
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
        {/* The day in the shop's date format; the hour, in its time format, is optional. Their
            errors stand under both boxes: the hour's box is too narrow to hold one. */}
        <FaultRow className="flex items-start gap-2">
          <DateField
            id="job-promised"
            className="min-w-0 flex-1"
            value={promised.date}
            onChange={(date) => onEdit({ promisedAt: joinPromised(date, promised.time) })}
          />
          <TimeField
            aria-label={t('jobs.promisedTime')}
            className="w-24 shrink-0"
            disabled={promised.date === ''}
            value={promised.time}
            onChange={(time) => onEdit({ promisedAt: joinPromised(promised.date, time) })}
          />
        </FaultRow>
      </Field>
    </div>
  );
}
