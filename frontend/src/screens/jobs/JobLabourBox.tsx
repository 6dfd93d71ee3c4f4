import { Plus, Trash2 } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { JobLabour } from '../../bridge/bindings.gen';
import { textLimits } from '../../bridge/textLimits';
import { formatQty, parseQty } from '../../i18n/format';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { Input } from '../../ui/Input';
import { MilliInput } from '../../ui/MilliInput';
import { NativeSelect } from '../../ui/NativeSelect';
import { staffIdOf, staffValue, type StaffOption } from './staffOptions';

export interface JobLabourBoxProps {
  labour: JobLabour[];
  staff: StaffOption[];
  onAdd: () => void;
  onChange: (index: number, patch: Partial<JobLabour>) => void;
  onRemove: (index: number) => void;
}

const showHours = (milli: number) => (milli === 0 ? '' : formatQty(milli));
const readHours = (text: string) => {
  const milli = text.trim() === '' ? 0 : parseQty(text);
  return milli !== null && milli >= 0 ? milli : null;
};

/** The work planned for the job: what is done, by whom, how long and for how much. */
export function JobLabourBox({ labour, staff, onAdd, onChange, onRemove }: JobLabourBoxProps) {
  const { t } = useTranslation();
  return (
    <section className="flex flex-col gap-2 rounded-md border p-3">
      <div className="flex items-center justify-between">
        <h3 className="font-semibold">{t('jobs.labour')}</h3>
        <Button variant="outline" size="sm" data-testid="add-job-labour" onClick={onAdd}>
          <Plus className="h-4 w-4" aria-hidden="true" />
          {t('pos.addLabour')}
        </Button>
      </div>
      {labour.map((line, i) => (
        <div key={i} className="grid grid-cols-[minmax(8rem,1fr)_9rem_4.5rem_6.5rem_2.5rem] items-center gap-2">
          <Input
            dir="auto"
            maxLength={textLimits.jobLabourDescription}
            placeholder={t('pos.labourDescription')}
            aria-label={t('pos.labourDescription')}
            value={line.description}
            onChange={(e) => onChange(i, { description: e.target.value })}
          />
          <NativeSelect
            aria-label={t('pos.mechanic')}
            value={staffValue(line.mechanicStaffId)}
            onChange={(e) => onChange(i, { mechanicStaffId: staffIdOf(e.target.value) })}
          >
            <option value="">{t('pos.mechanic')}</option>
            {staff.map((s) => (
              <option key={s.id} value={s.id}>
                {s.name}
              </option>
            ))}
          </NativeSelect>
          <MilliInput
            placeholder={t('jobs.hours')}
            aria-label={t('jobs.hours')}
            className="text-end tabular"
            value={line.hoursMilli}
            show={showHours}
            read={readHours}
            onChange={(hoursMilli) => onChange(i, { hoursMilli })}
          />
          <AmountInput aria-label={t('jobs.labourAmount')} value={line.amountPaisa} onChange={(paisa) => onChange(i, { amountPaisa: paisa ?? 0 })} />
          <Button variant="ghost" size="icon" aria-label={t('pos.remove', { n: i + 1 })} onClick={() => onRemove(i)}>
            <Trash2 className="h-4 w-4" aria-hidden="true" />
          </Button>
        </div>
      ))}
    </section>
  );
}
