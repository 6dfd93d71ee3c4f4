import { History } from 'lucide-react';
import { useTranslation } from 'react-i18next';

import type { StockRow } from '../../bridge/bindings.gen';
import { formatMoney, formatQty } from '../../i18n/format';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { formatQtyWithUnit } from '../../ui/quantity';

export type StockAction = 'history' | 'open' | 'adjust';

export interface StockTableProps {
  rows: readonly StockRow[];
  /** Cost, value, adjusting and opening packs are for users who may change stock. */
  canAddInventory: boolean;
  onAction: (action: StockAction, row: StockRow) => void;
}

function stockColour(row: StockRow): string | false {
  if (row.qtyMilli < 0) return 'text-destructive';
  return row.reorderPointMilli > 0 && row.qtyMilli <= row.reorderPointMilli && 'text-warning';
}

export function StockTable({ rows, canAddInventory, onAction }: StockTableProps) {
  const { t } = useTranslation();
  return (
    <table data-testid="stock-list" className="w-full text-sm">
      <thead className="sticky top-0 z-10 bg-background">
        <tr className="border-b text-muted-foreground">
          <th className="px-2 py-2 text-start font-medium">{t('products.name')}</th>
          <th className="px-2 py-2 text-start font-medium">{t('stock.code')}</th>
          <th className="px-2 py-2 text-end font-medium">{t('stock.inStock')}</th>
          <th className="px-2 py-2 text-end font-medium">{t('stock.damaged')}</th>
          <th className="px-2 py-2 text-end font-medium">{t('products.reorderPoint')}</th>
          {canAddInventory && <th className="px-2 py-2 text-end font-medium">{t('stock.cost')}</th>}
          {canAddInventory && <th className="px-2 py-2 text-end font-medium">{t('stock.value')}</th>}
          <th />
        </tr>
      </thead>
      <tbody>
        {rows.map((row) => (
          <tr key={row.variantId} className="border-b hover:bg-accent/50">
            <td className="px-2 py-1.5">
              <span dir="auto" className="font-medium">
                {row.name}
              </span>
              {row.opensFrom !== null && (
                <span className="block text-xs text-muted-foreground">
                  {t('stock.opensFrom', { pack: row.opensFrom, qty: formatQty(row.packQtyMilli ?? 0) })}
                </span>
              )}
            </td>
            <td className="px-2 py-1.5 font-mono text-xs">{row.code}</td>
            <td className={classNames('px-2 py-1.5 text-end tabular', stockColour(row))}>{formatQtyWithUnit(row.qtyMilli, row.unitCode)}</td>
            <td className="px-2 py-1.5 text-end tabular">{row.damagedMilli !== 0 && formatQty(row.damagedMilli)}</td>
            <td className="px-2 py-1.5 text-end tabular">{row.reorderPointMilli !== 0 && formatQty(row.reorderPointMilli)}</td>
            {canAddInventory && <td className="px-2 py-1.5 text-end tabular">{formatMoney(row.costPaisa)}</td>}
            {canAddInventory && <td className="px-2 py-1.5 text-end tabular">{formatMoney(row.valuePaisa)}</td>}
            <td className="px-2 py-1.5">
              <div className="flex justify-end gap-1">
                <Button variant="ghost" size="sm" aria-label={t('stock.historyFor', { name: row.name })} onClick={() => onAction('history', row)}>
                  <History size={16} aria-hidden="true" />
                </Button>
                {canAddInventory && row.opensFrom !== null && (
                  <Button variant="outline" size="sm" onClick={() => onAction('open', row)}>
                    {t('stock.open')}
                  </Button>
                )}
                {canAddInventory && (
                  <Button variant="outline" size="sm" onClick={() => onAction('adjust', row)}>
                    {t('stock.adjust')}
                  </Button>
                )}
              </div>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
