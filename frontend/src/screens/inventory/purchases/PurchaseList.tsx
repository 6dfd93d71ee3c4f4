import { useTranslation } from 'react-i18next';

import type { PoRow } from '../../../bridge/bindings.gen';
import { formatDate } from '../../../i18n/dates';
import { formatMoney } from '../../../i18n/format';
import { duePaisa, rowTotal } from './purchaseState';
import { StatusBadge } from './StatusBadge';

export interface PurchaseListProps {
  rows: readonly PoRow[];
  onOpen: (id: number) => void;
}

export function PurchaseList({ rows, onOpen }: PurchaseListProps) {
  const { t } = useTranslation();
  return (
    <div className="overflow-x-auto rounded-md border">
      <table className="w-full text-base" data-testid="purchase-list">
        <thead className="bg-muted/50 text-sm text-muted-foreground">
          <tr>
            <th className="p-2 text-start">{t('purchases.no')}</th>
            <th className="p-2 text-start">{t('ledger.date')}</th>
            <th className="p-2 text-start">{t('purchases.supplier')}</th>
            <th className="p-2 text-start">{t('purchases.status')}</th>
            <th className="p-2 text-end">{t('purchases.total')}</th>
            <th className="p-2 text-end">{t('purchases.due')}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => {
            const due = duePaisa(row);
            return (
              <tr
                key={row.id}
                tabIndex={0}
                className="cursor-pointer border-t hover:bg-accent focus:bg-accent focus:outline-none"
                onClick={() => onOpen(row.id)}
                onKeyDown={(e) => {
                  if (e.key !== 'Enter') return;
                  // Without this the same keystroke goes on to press whatever the opened dialog focuses.
                  e.preventDefault();
                  onOpen(row.id);
                }}
              >
                <td className="p-2">
                  <div className="font-mono">{row.poNo}</div>
                  {row.supplierInvoiceNo && <div className="text-sm text-muted-foreground">{row.supplierInvoiceNo}</div>}
                </td>
                <td className="p-2">{formatDate(row.receivedDate ?? row.orderDate)}</td>
                <td className="p-2">{row.supplierName ?? <span className="text-muted-foreground">{t('purchases.noSupplier')}</span>}</td>
                <td className="p-2">
                  <StatusBadge status={row.status} />
                </td>
                <td className="p-2 text-end tabular">{formatMoney(rowTotal(row))}</td>
                <td className="p-2 text-end tabular text-destructive">{due > 0 ? formatMoney(due) : ''}</td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
