import { useQuery } from '@tanstack/react-query';
import { useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatDate } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { classNames } from '../../ui/classNames';
import { CustomerAccountDialog } from '../shared/customers/CustomerAccountDialog';
import { PromisesTable } from './PromisesTable';

export const ageingLabels = ['0–30', '31–60', '61–90', '90+'] as const;
const over90 = 3;

/** Who owes the shop, oldest dues by age, and the payments customers promised. */
export function ReceivablesTab() {
  const { t } = useTranslation();
  const [customerId, setCustomerId] = useState<number | null>(null);
  const list = useQuery({ ...queries.receivables(), staleTime: 0 });
  const data = list.data;

  const closeAccount = () => setCustomerId(null);
  const openOnEnter = (id: number) => (e: KeyboardEvent) => {
    if (e.key === 'Enter') setCustomerId(id);
  };

  return (
    <div className="flex flex-col gap-4">
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      {data && (
        <p data-testid="receivable-total" className="flex flex-wrap items-baseline gap-x-5 gap-y-1">
          <span className="text-xl font-semibold">{t('money.receivableTotal', { amount: formatMoney(data.totalPaisa) })}</span>
          {ageingLabels.map((range, i) => (
            <span key={range} className={classNames(i === over90 && data.ageingTotal[i] > 0 && 'font-semibold text-destructive')}>
              {t('money.days', { range })}: {formatMoney(data.ageingTotal[i])}
            </span>
          ))}
        </p>
      )}
      <div className="overflow-x-auto rounded-lg border">
        <table data-testid="receivables" className="w-full text-base">
          <thead className="bg-muted/50 text-sm text-muted-foreground">
            <tr>
              <th className="px-3 py-2 text-start font-medium">{t('customers.name')}</th>
              <th className="px-3 py-2 text-start font-medium">{t('customers.phone')}</th>
              <th className="px-3 py-2 text-start font-medium">{t('money.lastPayment')}</th>
              {ageingLabels.map((range) => (
                <th key={range} className="px-3 py-2 text-end font-medium">
                  {range}
                </th>
              ))}
              <th className="px-3 py-2 text-end font-medium">{t('customers.balance')}</th>
            </tr>
          </thead>
          <tbody>
            {data?.rows.map((row) => (
              <tr
                key={row.customerId}
                tabIndex={0}
                className="cursor-pointer border-t hover:bg-accent focus:bg-accent focus:outline-none"
                onClick={() => setCustomerId(row.customerId)}
                onKeyDown={openOnEnter(row.customerId)}
              >
                <td className="px-3 py-2" dir="auto">
                  {row.name}
                  {row.creditLimitPaisa !== null && row.balancePaisa > row.creditLimitPaisa && (
                    <span className="ms-2 rounded-full bg-destructive/15 px-2 py-0.5 text-xs text-destructive">{t('money.overLimit')}</span>
                  )}
                </td>
                <td className="px-3 py-2 font-mono text-sm">{row.phone}</td>
                <td className="px-3 py-2">{row.lastPaymentDate ? formatDate(row.lastPaymentDate) : '—'}</td>
                {row.ageing.map((paisa, i) => (
                  <td key={i} className={classNames('px-3 py-2 text-end tabular whitespace-nowrap', i === over90 && paisa > 0 && 'text-destructive')}>
                    {paisa === 0 ? '' : formatMoney(paisa)}
                  </td>
                ))}
                <td className="px-3 py-2 text-end font-semibold tabular whitespace-nowrap">{formatMoney(row.balancePaisa)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        {data && data.rows.length === 0 && <p className="p-6 text-center text-muted-foreground">{t('money.noneOwe')}</p>}
      </div>
      <PromisesTable onOpen={setCustomerId} />
      {customerId !== null && <CustomerAccountDialog customerId={customerId} onClose={closeAccount} />}
    </div>
  );
}
