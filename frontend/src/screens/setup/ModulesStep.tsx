import { useTranslation } from 'react-i18next';

import type { ModuleInfo } from '../../bridge/bindings.gen';
import { toggleModule } from '../../app/modules';
import { ModuleToggleList } from '../../ui/ModuleToggleList';
import { LayoutPreview } from './LayoutPreview';
import type { StepProps } from './stepProps';

export interface ModulesStepProps extends StepProps {
  modules: readonly ModuleInfo[];
}

// Tax and credit follow the invoice step's switches, so they are not offered here.
const setElsewhere = new Set(['gst', 'credit']);

/** The features of the chosen business type, switched on and off with their requirements. */
export function ModulesStep({ form, update, modules }: ModulesStepProps) {
  const { t } = useTranslation();
  const rows = modules.filter((m) => !setElsewhere.has(m.id));
  return (
    <div className="flex flex-col gap-4">
      <p className="text-muted-foreground">{t('setup.modulesIntro', { industry: t(`industries.${form.industry}.name`) })}</p>
      <ModuleToggleList rows={rows} enabled={form.modules} onToggle={(id, on) => update({ modules: toggleModule(form.modules, id, on, modules) })} />
      <LayoutPreview service={form.modules.includes('vehicles')} />
    </div>
  );
}
