import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { BatchFilter, BatchRow } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatDate } from '../../i18n/dates';
import { formatQty } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { NativeSelect } from '../../ui/NativeSelect';
import { AdjustStockDialog } from './AdjustStockDialog';
import { writeOffOf } from './expiryWriteOff';

const choices = [0, 30, 60, 90, 180] as const;

/** Batches in stock that have expired or expire soon, each with a write-off. */
export function ExpiryTab() {
  const { t } = useTranslation();
  const [days, setDays] = useState(60);
  const [writingOff, setWritingOff] = useState<BatchRow | null>(null);
  const filter: BatchFilter = { variantId: null, expiringWithinDays: days, warehouseId: null };
  const list = useQuery({ ...queries.batches(filter), staleTime: 0, placeholderData: keepPreviousData });
  const rows = list.data ?? [];

  return (
    <div className="flex flex-col gap-4">
      <div className="flex items-center gap-2">
        <label htmlFor="expiry-within">{t('expiry.within')}</label>
        <NativeSelect id="expiry-within" className="w-64" value={days} onChange={(e) => setDays(Number(e.target.value))}>
          {choices.map((d) => (
            <option key={d} value={d}>
              {d === 0 ? t('expiry.expiredOnly') : t('expiry.withinDays', { count: d })}
            </option>
          ))}
        </NativeSelect>
      </div>
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      <table data-testid="expiry-list" className="w-full text-sm">
        <thead className="sticky top-0 z-10 bg-background">
          <tr className="border-b text-muted-foreground">
            <th className="px-2 py-2 text-start font-medium">{t('products.name')}</th>
            <th className="px-2 py-2 text-start font-medium">{t('purchases.batchNo')}</th>
            <th className="px-2 py-2 text-start font-medium">{t('purchases.expiry')}</th>
            <th className="px-2 py-2 text-start font-medium">{t('stock.warehouse')}</th>
            <th className="px-2 py-2 text-end font-medium">{t('stock.inStock')}</th>
            <th />
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.batchId} className="border-b">
              <td dir="auto" className="px-2 py-1.5 font-medium">
                {row.name}
              </td>
              <td className="px-2 py-1.5 font-mono text-xs">{row.batchNo || '—'}</td>
              <td className={classNames('px-2 py-1.5 tabular', row.expired && 'font-bold text-destructive')}>
                {row.expiryDate ? formatDate(row.expiryDate) : '—'}
                {row.expired && ` · ${t('expiry.expired')}`}
              </td>
              <td dir="auto" className="px-2 py-1.5">
                {row.warehouse}
              </td>
              <td className="px-2 py-1.5 text-end tabular">{formatQty(row.qtyMilli)}</td>
              <td className="px-2 py-1.5 text-end">
                <Button variant="destructive" size="sm" onClick={() => setWritingOff(row)}>
                  {t('expiry.writeOff')}
                </Button>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {rows.length === 0 && !list.isFetching && !list.isError && <p className="text-muted-foreground">{t('expiry.empty')}</p>}
      {writingOff && <AdjustStockDialog {...writeOffOf(writingOff)} onClose={() => setWritingOff(null)} />}
    </div>
  );
}
