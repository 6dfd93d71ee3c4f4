import { useTranslation } from 'react-i18next';

import type { DraftLine, StaffMember } from '../../bridge/bindings.gen';
import { textLimits } from '../../bridge/textLimits';

export interface LabourEditorsProps {
  line: DraftLine;
  /** The active staff. */
  staff: readonly StaffMember[];
  onChange: (patch: Partial<DraftLine>) => void;
}

/** A labour line is typed, not looked up: what was done and which mechanic did it. */
export function LabourEditors({ line, staff, onChange }: LabourEditorsProps) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-wrap gap-2">
      <input
        aria-label={t('pos.labourDescription')}
        placeholder={t('pos.labourDescription')}
        maxLength={textLimits.labourDescription}
        dir="auto"
        className="h-8 min-w-48 flex-1 rounded border border-input bg-background px-2 text-sm"
        value={line.description ?? ''}
        onChange={(e) => onChange({ description: e.target.value })}
      />
      <select
        aria-label={t('pos.mechanic')}
        className="h-8 w-40 rounded border border-input bg-background text-sm"
        value={line.staffId ?? ''}
        onChange={(e) => onChange({ staffId: e.target.value === '' ? null : Number(e.target.value) })}
      >
        <option value="">{t('pos.mechanic')}</option>
        {staff.map((s) => (
          <option key={s.id} value={s.id}>
            {s.data.name}
          </option>
        ))}
      </select>
    </div>
  );
}
