import { useTranslation } from 'react-i18next';

import { Button } from '../../ui/Button';
import { datePresets, type DatePreset } from './reportDates';

export interface DatePresetBarProps {
  value: DatePreset;
  onChange: (preset: DatePreset) => void;
}

export function DatePresetBar({ value, onChange }: DatePresetBarProps) {
  const { t } = useTranslation();
  return (
    <div role="group" aria-label={t('reports.dates')} className="flex flex-wrap gap-1">
      {datePresets.map((preset) => (
        <Button
          key={preset}
          size="sm"
          variant={preset === value ? 'default' : 'outline'}
          aria-pressed={preset === value}
          onClick={() => onChange(preset)}
        >
          {t(`reports.presets.${preset}`)}
        </Button>
      ))}
    </div>
  );
}
