import { TriangleAlert } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Link } from 'react-router-dom';

import type { Attention } from '../../bridge/bindings.gen';
import { formatNumber } from '../../i18n/format';
import { attentionEntries } from './attentionEntries';

export function AttentionList({ attention }: { attention: Attention }) {
  const { t } = useTranslation();
  return (
    <ul data-testid="attention" className="flex flex-col">
      {attentionEntries(attention).map((entry) => (
        <li key={entry.key}>
          <Link to={entry.path} className="flex items-center gap-2 rounded-md px-2 py-1.5 hover:bg-accent">
            {entry.count > 0 ? (
              <TriangleAlert data-testid="attention-warning" className="h-4 w-4 shrink-0 text-warning" aria-hidden="true" />
            ) : (
              <span className="h-4 w-4 shrink-0" />
            )}
            <span className="flex-1">{t(`dashboard.${entry.key}`)}</span>
            <span className="font-bold tabular-nums">{formatNumber(entry.count, 0)}</span>
          </Link>
        </li>
      ))}
    </ul>
  );
}
