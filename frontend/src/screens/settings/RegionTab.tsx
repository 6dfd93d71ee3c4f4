import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { Alert } from '../../ui/Alert';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardDescription } from '../../ui/CardDescription';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { findCountryPreset } from '../shared/region/countryPresets';
import { RegionForm } from '../shared/region/RegionForm';
import { refusedFields, type FieldsByRefusal } from './refusedFields';
import { SaveBar } from './SaveBar';
import { useSettingsRecord } from './useSettingsRecord';

const fieldsByRefusal: FieldsByRefusal = {
  'errors.timezone': ['region-timezone'],
  'errors.denominationList': ['region-cashDenominations'],
};

/** The shop's money, number and date formats, time zone and tax words. */
export function RegionTab() {
  const { t } = useTranslation();
  const [country, setCountry] = useState<string | null>(null);
  const record = useSettingsRecord({
    query: queries.regionalSettings(),
    toDraft: (stored) => stored,
    save: (edited) => api.saveRegionalSettings(edited),
    // The status record carries the region, which every screen formats with.
  });

  const edited = record.draft;
  if (!edited) return <p className="text-muted-foreground">{t('common.loading')}</p>;
  const methods = country ? findCountryPreset(country).paymentMethods : [];

  return (
    <Card>
      <CardHeader>
        <CardTitle>{t('region.title')}</CardTitle>
        <CardDescription>{t('region.intro')}</CardDescription>
      </CardHeader>
      <CardContent>
        <form onSubmit={record.submit} className="flex flex-col gap-4">
          <RegionForm
            value={edited}
            onChange={(next) => record.edit(() => next)}
            onCountry={setCountry}
            invalidFields={refusedFields(record.saving.error, fieldsByRefusal)}
          />
          {methods.length > 0 && <Alert>{t('region.paymentMethodsHint', { methods: methods.join(', ') })}</Alert>}
          <SaveBar saving={record.saving} savedText={t('region.saved')} />
        </form>
      </CardContent>
    </Card>
  );
}
