import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { queries } from '../../bridge/queries';
import { formatDate } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { NativeSelect } from '../../ui/NativeSelect';

const windows = [0, 7, 30] as const;

/** Payments promised for a date, due within the chosen window; a failed load leaves it empty. */
export function PromisesTable({ onOpen }: { onOpen: (customerId: number) => void }) {
  const { t } = useTranslation();
  const [days, setDays] = useState(7);
  const rows = useQuery({ ...queries.promises(days), staleTime: 0 }).data ?? [];

  return (
    <section className="flex flex-col gap-2">
      <div className="flex items-center gap-3">
        <h2 className="text-lg font-semibold">{t('money.promises')}</h2>
        <NativeSelect aria-label={t('money.promisesWithin')} className="w-56" value={days} onChange={(e) => setDays(Number(e.target.value))}>
          {windows.map((count) => (
            <option key={count} value={count}>
              {count === 0 ? t('money.dueNow') : t('money.dueWithin', { count })}
            </option>
          ))}
        </NativeSelect>
      </div>
      <div className="overflow-x-auto rounded-lg border">
        <table data-testid="promises" className="w-full text-base">
          <thead className="bg-muted/50 text-sm text-muted-foreground">
            <tr>
              <th className="px-3 py-2 text-start font-medium">{t('money.promisedOn')}</th>
              <th className="px-3 py-2 text-start font-medium">{t('customers.name')}</th>
              <th className="px-3 py-2 text-start font-medium">{t('sales.no')}</th>
              <th className="px-3 py-2 text-end font-medium">{t('money.onBill')}</th>
              <th className="px-3 py-2 text-end font-medium">{t('customers.balance')}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.invoiceId} className="cursor-pointer border-t hover:bg-accent" onClick={() => onOpen(row.customerId)}>
                <td className={row.overdue ? 'px-3 py-2 font-semibold text-destructive' : 'px-3 py-2'}>
                  {formatDate(row.promissoryDate)}
                  {row.overdue && ` · ${t('money.overdue')}`}
                </td>
                <td className="px-3 py-2" dir="auto">
                  {row.customer} <span className="font-mono text-sm text-muted-foreground">{row.phone}</span>
                </td>
                <td className="px-3 py-2 font-mono text-sm">{row.invoiceNo}</td>
                <td className="px-3 py-2 text-end tabular whitespace-nowrap">{formatMoney(row.creditPaisa)}</td>
                <td className="px-3 py-2 text-end tabular whitespace-nowrap">{formatMoney(row.balancePaisa)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        {rows.length === 0 && <p className="p-6 text-center text-muted-foreground">{t('money.noPromises')}</p>}
      </div>
    </section>
  );
}
