import { useTranslation } from 'react-i18next';

import type { JobCardInput } from '../../bridge/bindings.gen';
import { textLimits } from '../../bridge/textLimits';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { digitsOrNull } from './jobCardForm';
import { staffIdOf, staffValue, type StaffOption } from './staffOptions';

export interface JobDetailsRowProps {
  form: JobCardInput;
  staff: StaffOption[];
  onEdit: (patch: Partial<JobCardInput>) => void;
}

/** Who has the job, in which bay, and the workshop's notes. */
export function JobDetailsRow({ form, staff, onEdit }: JobDetailsRowProps) {
  const { t } = useTranslation();
  return (
    <div className="grid gap-3 md:grid-cols-[14rem_6rem_1fr]">
      <Field id="job-mechanic" label={t('jobs.mechanic')}>
        <NativeSelect
          id="job-mechanic"
          value={staffValue(form.mechanicStaffId)}
          onChange={(e) => onEdit({ mechanicStaffId: staffIdOf(e.target.value) })}
        >
          <option value="">—</option>
          {staff.map((s) => (
            <option key={s.id} value={s.id}>
              {s.name}
            </option>
          ))}
        </NativeSelect>
      </Field>
      <Field id="job-bay" label={t('jobs.bay')}>
        <Input
          id="job-bay"
          inputMode="numeric"
          className="text-end tabular"
          value={form.bay === null ? '' : String(form.bay)}
          onChange={(e) => onEdit({ bay: digitsOrNull(e.target.value) })}
        />
      </Field>
      <Field id="job-notes" label={t('jobs.notes')}>
        <Input id="job-notes" dir="auto" maxLength={textLimits.jobNotes} value={form.notes} onChange={(e) => onEdit({ notes: e.target.value })} />
      </Field>
    </div>
  );
}
