import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatDate } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { DateField } from '../../ui/DateField';
import { FaultRow } from '../../ui/FaultRow';

/** Receipts collected from customers between two dates, with their sum. */
export function RecoveryTab({ today }: { today: string }) {
  const { t } = useTranslation();
  const [dateFrom, setDateFrom] = useState(today);
  const [dateTo, setDateTo] = useState(today);
  const list = useQuery({ ...queries.recovery(dateFrom, dateTo), staleTime: 0 });
  const rows = list.data ?? [];
  const received = rows.reduce((sum, row) => sum + row.amountPaisa, 0);

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-end gap-2">
        {/* The two boxes' error lines stand under both, at their width. */}
        <FaultRow className="flex items-end gap-2">
          <div className="flex flex-col text-sm">
            <label htmlFor="recovery-from">{t('sales.from')}</label>
            <DateField id="recovery-from" required className="w-48" max={dateTo} value={dateFrom} onChange={(iso) => iso && setDateFrom(iso)} />
          </div>
          <div className="flex flex-col text-sm">
            <label htmlFor="recovery-to">{t('sales.to')}</label>
            <DateField
              id="recovery-to"
              required
              className="w-48"
              min={dateFrom}
              max={today}
              value={dateTo}
              onChange={(iso) => iso && setDateTo(iso)}
            />
          </div>
        </FaultRow>
        <p data-testid="recovered" className="ms-auto text-xl font-semibold">
          {t('money.recovered', { amount: formatMoney(received) })}
        </p>
      </div>
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      <div className="overflow-x-auto rounded-lg border">
        <table data-testid="recovery" className="w-full text-base">
          <thead className="bg-muted/50 text-sm text-muted-foreground">
            <tr>
              <th className="px-3 py-2 text-start font-medium">{t('ledger.date')}</th>
              <th className="px-3 py-2 text-start font-medium">{t('customers.name')}</th>
              <th className="px-3 py-2 text-start font-medium">{t('pos.paymentType')}</th>
              <th className="px-3 py-2 text-start font-medium">{t('stock.reference')}</th>
              <th className="px-3 py-2 text-start font-medium">{t('stock.by')}</th>
              <th className="px-3 py-2 text-end font-medium">{t('ledger.amount')}</th>
            </tr>
          </thead>
          <tbody>
            {rows.map((row) => (
              <tr key={row.id} className="border-t">
                <td className="px-3 py-2">{formatDate(row.businessDate)}</td>
                <td className="px-3 py-2" dir="auto">
                  {row.customer}
                </td>
                <td className="px-3 py-2">{row.paymentType}</td>
                <td className="px-3 py-2 font-mono text-sm">{[row.invoiceNo, row.reference].filter(Boolean).join(' ')}</td>
                <td className="px-3 py-2">{row.receivedBy}</td>
                <td className="px-3 py-2 text-end tabular whitespace-nowrap">{formatMoney(row.amountPaisa)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        {list.isSuccess && rows.length === 0 && <p className="p-6 text-center text-muted-foreground">{t('money.noRecovery')}</p>}
      </div>
    </div>
  );
}
