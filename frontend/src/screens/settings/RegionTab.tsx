import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import type { RegionalSettings } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardDescription } from '../../ui/CardDescription';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { findCountryPreset } from '../region/countryPresets';
import { RegionForm } from '../region/RegionForm';

/** The shop's money, number and date formats, time zone and tax words. */
export function RegionTab() {
  const { t } = useTranslation();
  const loaded = useQuery({ queryKey: queryKeys.regionalSettings, queryFn: () => api.regionalSettings() });
  if (!loaded.data) return <p className="text-muted-foreground">{t('common.loading')}</p>;
  return <RegionEditor stored={loaded.data} />;
}

function RegionEditor({ stored }: { stored: RegionalSettings }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [shownRecord, setShownRecord] = useState(stored);
  const [edited, setEdited] = useState(stored);
  const [country, setCountry] = useState<string | null>(null);

  const save = useMutation({
    mutationFn: () => api.saveRegionalSettings(edited),
    onSuccess: (answer) => {
      queryClient.setQueryData(queryKeys.regionalSettings, answer);
      // The status record carries the region, which every screen formats with.
      void queryClient.invalidateQueries({ queryKey: queryKeys.appStatus });
    },
  });

  if (shownRecord !== stored) {
    setShownRecord(stored);
    setEdited(stored);
  }

  const methods = country ? findCountryPreset(country).paymentMethods : [];

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!save.isPending) save.mutate();
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle>{t('region.title')}</CardTitle>
        <CardDescription>{t('region.intro')}</CardDescription>
      </CardHeader>
      <CardContent>
        <form onSubmit={submit} className="flex flex-col gap-4">
          <RegionForm
            value={edited}
            onChange={(next) => {
              setEdited(next);
              save.reset();
            }}
            onCountry={setCountry}
          />
          {methods.length > 0 && <Alert>{t('region.paymentMethodsHint', { methods: methods.join(', ') })}</Alert>}
          <div className="flex items-center gap-3">
            <Button type="submit" disabled={save.isPending}>
              {t('common.save')}
            </Button>
            {save.isSuccess && <span className="text-muted-foreground">{t('region.saved')}</span>}
          </div>
          {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
        </form>
      </CardContent>
    </Card>
  );
}
