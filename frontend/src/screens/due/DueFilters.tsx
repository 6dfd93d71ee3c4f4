import { useTranslation } from 'react-i18next';

import { DateField } from '../../ui/DateField';
import { Input } from '../../ui/Input';
import { Label } from '../../ui/Label';
import { NativeSelect } from '../../ui/NativeSelect';
import { SearchInput } from '../../ui/SearchInput';
import { vehicleTypes } from './dueKinds';

/** What the staff typed or chose above the list, before any debounce. */
export interface DueFilterFields {
  q: string;
  /** "YYYY-MM-DD", or empty for the list's own bound. */
  dateTo: string;
  /** Empty for every type. */
  vehicleType: string;
  area: string;
  includeDismissed: boolean;
}

export const emptyDueFilter: DueFilterFields = { q: '', dateTo: '', vehicleType: '', area: '', includeDismissed: false };

export interface DueFiltersProps {
  value: DueFilterFields;
  onChange: (value: DueFilterFields) => void;
  /** The bound the list used, shown while no date is typed. */
  shownDateTo: string;
  showVehicleType: boolean;
}

/** Search, due date, vehicle type, area and the dismissed rows. */
export function DueFilters({ value, onChange, shownDateTo, showVehicleType }: DueFiltersProps) {
  const { t } = useTranslation();
  const set = <K extends keyof DueFilterFields>(field: K, v: DueFilterFields[K]) => onChange({ ...value, [field]: v });

  return (
    <div className="flex flex-wrap items-end gap-3">
      <SearchInput value={value.q} onChange={(q) => set('q', q)} placeholder={t('due.search')} className="w-80" />
      <div className="flex flex-col gap-1">
        <Label htmlFor="due-dateTo">{t('due.dueBy')}</Label>
        <DateField id="due-dateTo" className="w-48" value={value.dateTo || shownDateTo} onChange={(iso) => set('dateTo', iso)} />
      </div>
      {showVehicleType && (
        <div className="flex flex-col gap-1">
          <Label htmlFor="due-vehicleType">{t('customers.vehicleType')}</Label>
          <NativeSelect id="due-vehicleType" className="w-40" value={value.vehicleType} onChange={(e) => set('vehicleType', e.target.value)}>
            <option value="">{t('due.allTypes')}</option>
            {vehicleTypes.map((type) => (
              <option key={type} value={type}>
                {t(`vehicleTypes.${type}`)}
              </option>
            ))}
          </NativeSelect>
        </div>
      )}
      <div className="flex flex-col gap-1">
        <Label htmlFor="due-area">{t('due.area')}</Label>
        <Input id="due-area" className="w-44" value={value.area} onChange={(e) => set('area', e.target.value)} />
      </div>
      <label className="flex h-10 items-center gap-2">
        <input type="checkbox" className="h-4 w-4" checked={value.includeDismissed} onChange={(e) => set('includeDismissed', e.target.checked)} />
        {t('due.showDismissed')}
      </label>
    </div>
  );
}
