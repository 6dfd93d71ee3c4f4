import { useTranslation } from 'react-i18next';

import type { PoItemView } from '../../../bridge/bindings.gen';
import { formatDate } from '../../../i18n/dates';
import { formatMoney } from '../../../i18n/format';
import { DateField } from '../../../ui/DateField';
import { Input } from '../../../ui/Input';
import { formatQtyNumber, formatQtyWithUnit } from '../../../ui/quantity';
import { remainingMilli } from './purchaseState';
import { entryOf, type ReceiveEntries, type ReceiveEntry } from './receiveEntries';

export interface PurchaseItemsTableProps {
  items: readonly PoItemView[];
  receivable: boolean;
  batchesOn: boolean;
  serialsOn: boolean;
  entries: ReceiveEntries;
  onEntry: (itemId: number, entry: ReceiveEntry) => void;
}

export function PurchaseItemsTable({ items, receivable, batchesOn, serialsOn, entries, onEntry }: PurchaseItemsTableProps) {
  const { t } = useTranslation();

  const itemFacts = (item: PoItemView) => {
    const facts = [
      item.unitCode && item.factorMilli !== 1000
        ? t('purchases.unitOf', { unit: item.unitCode, qty: formatQtyNumber(item.factorMilli), base: item.baseUnitCode ?? '' })
        : item.code,
    ];
    if (item.batchNo) facts.push(`${t('purchases.batchNo')} ${item.batchNo}`);
    if (item.expiryDate) facts.push(formatDate(item.expiryDate));
    if (item.oldCostPaisa !== null && item.oldCostPaisa !== item.pricePaisa)
      facts.push(t('purchases.oldCost', { amount: formatMoney(item.oldCostPaisa) }));
    return facts.filter(Boolean).join(' · ');
  };

  return (
    <div className="overflow-x-auto rounded-md border">
      <table className="w-full text-base" data-testid="purchase-items">
        <thead className="bg-muted/50 text-sm text-muted-foreground">
          <tr>
            <th className="p-2 text-start">{t('pos.columns.item')}</th>
            <th className="p-2 text-end">{t('purchases.ordered')}</th>
            <th className="p-2 text-end">{t('purchases.received')}</th>
            <th className="p-2 text-end">{t('purchases.price')}</th>
            <th className="p-2 text-end">{t('pos.columns.amount')}</th>
            {receivable && <th className="p-2 text-start">{t('purchases.receiveNowCol')}</th>}
          </tr>
        </thead>
        <tbody>
          {items.map((item) => {
            const unit = item.unitCode ?? item.baseUnitCode;
            const entry = entryOf(entries, item);
            const set = (patch: Partial<ReceiveEntry>) => onEntry(item.id, { ...entry, ...patch });
            return (
              <tr key={item.id} className="border-t align-top">
                <td className="p-2">
                  <div className="font-medium">{item.name}</div>
                  <div className="text-sm text-muted-foreground">{itemFacts(item)}</div>
                  {item.serials.length > 0 && <div className="font-mono text-sm">{item.serials.join(', ')}</div>}
                </td>
                <td className="p-2 text-end tabular">{formatQtyWithUnit(item.qtyOrderedMilli, unit)}</td>
                <td className="p-2 text-end tabular">{formatQtyWithUnit(item.qtyReceivedMilli, unit)}</td>
                <td className="p-2 text-end tabular">{formatMoney(item.pricePaisa)}</td>
                <td className="p-2 text-end tabular">{formatMoney(item.lineTotalPaisa)}</td>
                {receivable && (
                  <td className="p-2">
                    {remainingMilli(item) > 0 && (
                      <div className="flex flex-col gap-1">
                        <Input
                          aria-label={t('purchases.receiveQtyFor', { name: item.name })}
                          inputMode="decimal"
                          value={entry.qty}
                          onChange={(e) => set({ qty: e.target.value })}
                          className="w-24 text-end tabular"
                        />
                        {batchesOn && item.hasBatches && (
                          <div className="flex gap-1">
                            <Input
                              aria-label={t('purchases.batchNo')}
                              placeholder={t('purchases.batchNo')}
                              value={entry.batchNo}
                              onChange={(e) => set({ batchNo: e.target.value })}
                              className="w-28"
                            />
                            <DateField
                              aria-label={t('purchases.expiry')}
                              value={entry.expiryDate}
                              onChange={(iso) => set({ expiryDate: iso })}
                              className="w-44"
                            />
                          </div>
                        )}
                        {serialsOn && item.isSerialized && (
                          <textarea
                            rows={2}
                            aria-label={t('purchases.serialsFor', { name: item.name })}
                            placeholder={t('purchases.serialsHint')}
                            value={entry.serials}
                            onChange={(e) => set({ serials: e.target.value })}
                            className="rounded-md border border-input bg-background px-2 py-1 font-mono text-sm"
                          />
                        )}
                      </div>
                    )}
                  </td>
                )}
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
