import { useMutation } from '@tanstack/react-query';
import { ArrowRight } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { BusinessProfileView, DefaultsAdded, IndustryCatalog, IndustryChangeInput, IndustryChangePreview } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { errorText } from '../../bridge/result';
import { toggleModule } from '../../app/modules';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { CheckRow } from '../../ui/CheckRow';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { IndustryIcon } from '../../ui/IndustryIcon';
import { ModuleToggleList } from '../../ui/ModuleToggleList';

export interface IndustryChangeDialogProps {
  current: string;
  catalog: IndustryCatalog | null;
  onApplied: (view: BusinessProfileView) => void;
  onClose: () => void;
}

/**
 * Changing the business type in two steps: a dry run that shows what would change, then the
 * change itself with the features as chosen here. Nothing is stored before the second step.
 */
export function IndustryChangeDialog({ current, catalog, onApplied, onClose }: IndustryChangeDialogProps) {
  const { t } = useTranslation();
  const [preview, setPreview] = useState<IndustryChangePreview | null>(null);
  const [chosen, setChosen] = useState<string[]>([]);
  const [addDefaults, setAddDefaults] = useState(true);

  const dryRun = useMutation({
    mutationFn: (industry: string) => api.previewIndustryChange(industry),
    onSuccess: (answer) => {
      setPreview(answer);
      setChosen([...answer.modules]);
    },
  });
  const apply = useMutation({
    mutationFn: (input: IndustryChangeInput) => api.applyIndustryChange(input),
    onSuccess: (answer) => {
      onApplied(answer);
      onClose();
    },
  });

  const industries = catalog?.industries ?? [];
  const modules = catalog?.modules ?? [];
  const name = (id: string) => t(`industries.${id}.name`);
  const moduleNames = (ids: readonly string[]) => ids.map((id) => t(`modules.${id}.name`)).join(', ');
  // The catalogue may answer no starting data for the new type.
  const defaults = (preview?.defaultsToAdd ?? null) as DefaultsAdded | null;

  return (
    <Dialog open onOpenChange={(open) => !open && !apply.isPending && onClose()}>
      <DialogContent className="max-w-3xl">
        <DialogHeader>
          <DialogTitle>{t('settings.changeTitle')}</DialogTitle>
          <DialogDescription>{t(preview ? 'settings.previewTitle' : 'settings.changeIntro')}</DialogDescription>
        </DialogHeader>
        {!preview ? (
          <div className="flex flex-col gap-3">
            {/* The padding keeps the focus rings of the edge buttons inside the scrolling area. */}
            <div className="-m-1 grid max-h-[60vh] gap-2 overflow-y-auto p-1 md:grid-cols-2">
              {industries.map((card) => (
                <Button
                  key={card.id}
                  variant="outline"
                  className="h-auto justify-start py-3"
                  data-testid={`change-industry-${card.id}`}
                  disabled={card.id === current || dryRun.isPending}
                  onClick={() => dryRun.mutate(card.id)}
                >
                  <IndustryIcon name={card.icon} className="h-5 w-5" />
                  {name(card.id)}
                </Button>
              ))}
            </div>
            {dryRun.isError && <Alert variant="destructive">{errorText(t, dryRun.error)}</Alert>}
          </div>
        ) : (
          <div className="-m-1 flex max-h-[65vh] flex-col gap-4 overflow-y-auto p-1">
            <p className="flex items-center gap-2 text-lg font-medium">
              {name(preview.from)}
              <ArrowRight className="h-4 w-4" aria-hidden="true" />
              {name(preview.to)}
            </p>
            <div className="rounded-md border bg-muted p-3" data-testid="industry-preview">
              {preview.modulesAdded.length === 0 && preview.modulesRemoved.length === 0 ? (
                <p>{t('settings.noModuleChange')}</p>
              ) : (
                <>
                  <p>
                    {t('settings.willTurnOn')}: {moduleNames(preview.modulesAdded)}
                  </p>
                  <p>
                    {t('settings.willTurnOff')}: {moduleNames(preview.modulesRemoved)}
                  </p>
                </>
              )}
              <p className="text-sm text-muted-foreground">{t('settings.nothingDeleted')}</p>
            </div>
            <ModuleToggleList rows={modules} enabled={chosen} onToggle={(id, on) => setChosen(toggleModule(chosen, id, on, modules))} />
            {defaults && (
              <CheckRow
                id="ic-addDefaults"
                label={t('settings.addDefaults')}
                hint={t('settings.defaultsCount', { ...defaults, free: defaults.freeServices })}
                checked={addDefaults}
                onChange={setAddDefaults}
              />
            )}
          </div>
        )}
        {preview && (
          <div className="flex flex-col gap-3">
            {apply.isError && <Alert variant="destructive">{errorText(t, apply.error)}</Alert>}
            <div className="flex justify-end gap-2">
              <Button
                variant="outline"
                disabled={apply.isPending}
                onClick={() => {
                  setPreview(null);
                  apply.reset();
                }}
              >
                {t('common.back')}
              </Button>
              <Button disabled={apply.isPending} onClick={() => apply.mutate({ industry: preview.to, modules: chosen, addDefaults })}>
                {t('settings.applyChange')}
              </Button>
            </div>
          </div>
        )}
      </DialogContent>
    </Dialog>
  );
}
