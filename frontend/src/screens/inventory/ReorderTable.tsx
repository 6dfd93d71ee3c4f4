import { useTranslation } from 'react-i18next';

import type { ReorderRow } from '../../bridge/bindings.gen';
import { formatMoney, formatQty } from '../../i18n/format';
import { classNames } from '../../ui/classNames';
import { formatQtyWithUnit } from '../../ui/quantity';

export function ReorderTable({ rows }: { rows: readonly ReorderRow[] }) {
  const { t } = useTranslation();
  return (
    <table data-testid="reorder-list" className="w-full text-sm">
      <thead className="sticky top-0 z-10 bg-background">
        <tr className="border-b text-muted-foreground">
          <th className="px-2 py-2 text-start font-medium">{t('products.name')}</th>
          <th className="px-2 py-2 text-start font-medium">{t('purchases.supplier')}</th>
          <th className="px-2 py-2 text-end font-medium">{t('stock.inStock')}</th>
          <th className="px-2 py-2 text-end font-medium">{t('products.reorderPoint')}</th>
          <th className="px-2 py-2 text-end font-medium">{t('reorder.suggested')}</th>
          <th className="px-2 py-2 text-end font-medium">{t('stock.cost')}</th>
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row.variantId} className="border-b">
            <td className="px-2 py-1.5">
              <span dir="auto" className="font-medium">
                {row.name}
              </span>
              {row.code && <span className="block font-mono text-xs text-muted-foreground">{row.code}</span>}
            </td>
            <td dir="auto" className="px-2 py-1.5">
              {row.supplier ?? '—'}
            </td>
            <td className={classNames('px-2 py-1.5 text-end tabular', row.stockMilli < 0 && 'text-destructive')}>
              {formatQtyWithUnit(row.stockMilli, row.unitCode)}
            </td>
            <td className="px-2 py-1.5 text-end tabular">{formatQty(row.reorderPointMilli)}</td>
            <td className="px-2 py-1.5 text-end font-bold tabular">{formatQty(row.suggestedMilli)}</td>
            <td className="px-2 py-1.5 text-end tabular text-muted-foreground">{formatMoney(row.costPaisa)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
