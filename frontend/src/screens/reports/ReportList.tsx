import { useTranslation } from 'react-i18next';

import type { ReportId, ReportInfo } from '../../bridge/bindings.gen';
import { classNames } from '../../ui/classNames';

/**
 * The groups in two runs: one column under the other in a narrow window, side by side in a wide
 * one, where the whole list then fits the window's height instead of scrolling.
 */
const groupColumns = [
  ['sales', 'purchasing'],
  ['money', 'staff', 'modules'],
] as const;

export interface ReportListProps {
  reports: ReportInfo[];
  selected: ReportId;
  onSelect: (id: ReportId) => void;
}

/** The reports this shop may open, under their group headings. */
export function ReportList({ reports, selected, onSelect }: ReportListProps) {
  const { t } = useTranslation();
  return (
    // Scrolls up and down only: where the scroll bar takes room (the desktop window), the list's
    // fixed-width columns would otherwise bring a sideways bar as well.
    <nav aria-label={t('reports.list')} className="flex shrink-0 flex-col gap-3 overflow-y-auto overflow-x-hidden pe-2 2xl:flex-row 2xl:gap-4">
      {groupColumns.map((column) => (
        <div key={column[0]} className="flex w-56 flex-col gap-3">
          {column.map((group) => {
            const members = reports.filter((r) => r.group === group);
            if (members.length === 0) return null;
            return (
              <div key={group} className="flex flex-col gap-0.5">
                <h2 className="px-2 text-xs font-semibold uppercase tracking-wide text-muted-foreground">{t(`reports.groups.${group}`)}</h2>
                {members.map((r) => (
                  <button
                    key={r.id}
                    type="button"
                    aria-current={r.id === selected ? 'page' : undefined}
                    onClick={() => onSelect(r.id)}
                    className={classNames(
                      'rounded-md px-2 py-1 text-start text-sm',
                      r.id === selected ? 'bg-primary text-primary-foreground' : 'hover:bg-accent',
                    )}
                  >
                    {t(`reports.names.${r.id}`)}
                  </button>
                ))}
              </div>
            );
          })}
        </div>
      ))}
    </nav>
  );
}
