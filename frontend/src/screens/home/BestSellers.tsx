import { useTranslation } from 'react-i18next';

import type { TopRow } from '../../bridge/bindings.gen';
import { formatMoney, formatQty } from '../../i18n/format';

export function BestSellers({ rows }: { rows: TopRow[] }) {
  const { t } = useTranslation();
  if (rows.length === 0) return <p className="text-sm text-muted-foreground">{t('dashboard.noSales')}</p>;
  return (
    <ol data-testid="best-sellers" className="flex list-none flex-col gap-1.5">
      {rows.map((row, i) => (
        <li key={i} className="flex items-baseline gap-2">
          <span dir="auto" className="min-w-0 flex-1 truncate">
            {row.name}
          </span>
          <span className="text-sm text-muted-foreground tabular-nums">{formatQty(row.qtyMilli)}</span>
          <span className="w-28 text-end tabular-nums">{formatMoney(row.salesPaisa)}</span>
        </li>
      ))}
    </ol>
  );
}
