import { useTranslation } from 'react-i18next';

import { classNames } from './classNames';

export interface ModuleRow {
  id: string;
  /** The module ids this one needs. */
  requires: string[];
}

export interface ModuleToggleListProps {
  rows: ModuleRow[];
  enabled: string[];
  onToggle: (id: string, on: boolean) => void;
  disabled?: boolean;
  className?: string;
}

/**
 * One switch card per module with its name, description and requirements. The list never
 * changes `enabled` itself: the screen closes the new set under the requirements and passes it
 * back.
 */
export function ModuleToggleList({ rows, enabled, onToggle, disabled, className }: ModuleToggleListProps) {
  const { t } = useTranslation();
  return (
    <ul className={classNames('grid gap-2 md:grid-cols-2', className)}>
      {rows.map((row) => {
        const on = enabled.includes(row.id);
        return (
          <li key={row.id}>
            <label
              className={classNames(
                'flex h-full cursor-pointer gap-3 rounded-lg border p-3 transition-colors',
                on ? 'border-primary/40 bg-accent' : 'bg-card hover:bg-muted',
              )}
            >
              <input
                type="checkbox"
                role="switch"
                aria-checked={on}
                checked={on}
                disabled={disabled}
                onChange={(e) => onToggle(row.id, e.target.checked)}
                className="mt-1 h-5 w-5 shrink-0"
              />
              <span className="flex flex-col gap-0.5">
                <span className="font-medium">{t(`modules.${row.id}.name`)}</span>
                <span className="text-sm text-muted-foreground">{t(`modules.${row.id}.description`)}</span>
                {row.requires.length > 0 && (
                  <span className="text-sm text-muted-foreground">
                    {t('modules.requires', { list: row.requires.map((r) => t(`modules.${r}.name`)).join(', ') })}
                  </span>
                )}
              </span>
            </label>
          </li>
        );
      })}
    </ul>
  );
}
