import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { BusinessProfileView, Module } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { toggleModule } from '../../app/modules';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardDescription } from '../../ui/CardDescription';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { IndustryIcon } from '../../ui/IndustryIcon';
import { ModuleToggleList } from '../../ui/ModuleToggleList';
import { IndustryChangeDialog } from './IndustryChangeDialog';

/** The shop's business type with its catalogue counts, and its features switched one by one. */
export function BusinessTab() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const profile = useQuery(queries.businessProfile());
  const catalog = useQuery({ ...queries.industryCatalog(), staleTime: Infinity });
  const [changing, setChanging] = useState(false);
  const [pending, setPending] = useState<string[] | null>(null);

  const stored = (view: BusinessProfileView) => {
    queryClient.setQueryData(queryKeys.businessProfile, view);
  };

  const switchModule = useMutation({
    mutationFn: ({ id, on }: { id: Module; on: boolean }) => api.setModule(id, on),
    onSuccess: stored,
    onSettled: () => setPending(null),
  });

  if (profile.isError) return <Alert variant="destructive">{errorText(t, profile.error)}</Alert>;
  const view = profile.data;
  if (!view) return null;

  const storedOn = view.modules.filter((m) => m.enabled).map((m) => m.id as string);
  const shownOn = pending ?? storedOn;
  const icon = catalog.data?.industries.find((c) => c.id === view.industry)?.icon ?? '';

  const toggle = (id: string, on: boolean) => {
    setPending(toggleModule(shownOn, id, on, view.modules));
    switchModule.mutate({ id: id as Module, on });
  };

  return (
    <div className="flex flex-col gap-4">
      <Card>
        <CardHeader>
          <CardTitle>{t('settings.businessTitle')}</CardTitle>
        </CardHeader>
        <CardContent className="flex flex-col gap-4">
          <div className="flex flex-wrap items-center gap-4">
            <IndustryIcon name={icon} className="h-10 w-10 text-primary" />
            <div className="flex-1">
              <p className="text-sm text-muted-foreground">{t('settings.currentIndustry')}</p>
              <p className="text-xl font-semibold" data-testid="current-industry">
                {t(`industries.${view.industry}.name`)}
              </p>
              <p className="text-sm text-muted-foreground">{t('settings.profileVersion', { version: view.profileVersion })}</p>
            </div>
            <Button variant="outline" onClick={() => setChanging(true)}>
              {t('settings.changeIndustry')}
            </Button>
          </div>
          {view.latestVersion > view.profileVersion && <Alert>{t('settings.profileNewer', { version: view.latestVersion })}</Alert>}
          <p data-testid="catalog-counts">{t('settings.catalogCounts', { ...view.counts })}</p>
        </CardContent>
      </Card>
      <Card>
        <CardHeader>
          <CardTitle>{t('settings.modulesTitle')}</CardTitle>
          <CardDescription>{t('settings.modulesHint')}</CardDescription>
        </CardHeader>
        <CardContent className="flex flex-col gap-3">
          <ModuleToggleList rows={view.modules} enabled={shownOn} onToggle={toggle} disabled={pending !== null} />
          {switchModule.isError && <Alert variant="destructive">{errorText(t, switchModule.error)}</Alert>}
        </CardContent>
      </Card>
      {changing && (
        <IndustryChangeDialog current={view.industry} catalog={catalog.data ?? null} onApplied={stored} onClose={() => setChanging(false)} />
      )}
    </div>
  );
}
