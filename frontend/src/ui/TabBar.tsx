import { classNames } from './classNames';

export interface Tab {
  id: string;
  label: string;
}

export interface TabBarProps {
  tabs: Tab[];
  value: string;
  onChange: (id: string) => void;
  /** The accessible name of the strip. */
  label: string;
  className?: string;
}

/** A strip of tabs that wraps onto more lines when needed; no arrow-key movement between tabs. */
export function TabBar({ tabs, value, onChange, label, className }: TabBarProps) {
  return (
    <div role="tablist" aria-label={label} className={classNames('flex flex-wrap border-b', className)}>
      {tabs.map((tab) => {
        const selected = tab.id === value;
        return (
          <button
            key={tab.id}
            type="button"
            role="tab"
            aria-selected={selected}
            onClick={() => onChange(tab.id)}
            className={classNames(
              '-mb-px border-b-2 px-4 py-2 text-base font-medium transition-colors',
              selected ? 'border-primary text-primary' : 'border-transparent text-muted-foreground hover:text-foreground',
            )}
          >
            {tab.label}
          </button>
        );
      })}
    </div>
  );
}
