import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Label } from '../../ui/Label';
import { NativeSelect } from '../../ui/NativeSelect';
import { TargetBox } from './TargetBox';

/** Each sales person's monthly targets for a chosen year. */
export function TargetsTab() {
  const { t } = useTranslation();
  const [year, setYear] = useState(() => new Date().getFullYear());
  const targets = useQuery(queries.targets(year));
  const rows = targets.data;

  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-center justify-between gap-4">
        <p className="text-muted-foreground">{t('targets.hint')}</p>
        <div className="flex items-center gap-2">
          <Label htmlFor="targets-year">{t('targets.year')}</Label>
          <NativeSelect id="targets-year" className="w-28" value={year} onChange={(e) => setYear(Number(e.target.value))}>
            {[year - 1, year, year + 1].map((y) => (
              <option key={y} value={y}>
                {y}
              </option>
            ))}
          </NativeSelect>
        </div>
      </div>
      {targets.isError && <Alert variant="destructive">{errorText(t, targets.error)}</Alert>}
      {rows?.length === 0 && <p className="text-muted-foreground">{t('targets.noSalesPeople')}</p>}
      {/* Boxes start from the stored targets each time a year's rows are shown or saved. */}
      {rows?.map((row) => (
        <TargetBox key={`${year}-${row.staffId}-${targets.dataUpdatedAt}`} row={row} year={year} />
      ))}
    </div>
  );
}
