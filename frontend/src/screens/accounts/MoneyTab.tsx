import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { Plus, Repeat, Tags } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { MoneyFilter, MoneyKind, MoneyRow } from '../../bridge/bindings.gen';
import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { useStatus } from '../../app/StatusContext';
import { formatDate } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { DateField } from '../../ui/DateField';
import { FaultRow } from '../../ui/FaultRow';
import { NativeSelect } from '../../ui/NativeSelect';
import { ReasonDialog } from '../../ui/ReasonDialog';
import { SearchInput } from '../../ui/SearchInput';
import { useDebounced } from '../../ui/useDebounced';
import { monthStart } from './accountTabs';
import { MoneyCategoriesDialog } from './MoneyCategoriesDialog';
import { MoneyDialog } from './MoneyDialog';

const typingDelayMs = 200;
const pageSize = 200;

type OpenDialog = { name: 'form'; row: MoneyRow | null } | { name: 'delete'; row: MoneyRow } | { name: 'categories' };

/** Expenses or other revenue between two dates, with their sum, and the forms to change them. */
export function MoneyTab({ kind, today }: { kind: MoneyKind; today: string }) {
  const { t } = useTranslation();
  const status = useStatus();
  const admin = status?.session?.role === 'admin';
  const mayEdit = admin || status?.permissions?.canEditExpense === true;
  const mayDelete = admin || status?.permissions?.canDeleteExpense === true;
  const [dateFrom, setDateFrom] = useState(() => monthStart(today));
  const [dateTo, setDateTo] = useState(today);
  const [categoryId, setCategoryId] = useState<number | null>(null);
  const [search, setSearch] = useState('');
  const q = useDebounced(search, typingDelayMs);
  const [dialog, setDialog] = useState<OpenDialog | null>(null);

  const filter: MoneyFilter = { dateFrom, dateTo, categoryId, q, limit: pageSize, offset: 0 };
  const list = useQuery({ ...queries.money(kind, filter), staleTime: 0, placeholderData: keepPreviousData });
  const categories = useQuery(queries.moneyCategories(kind)).data ?? [];
  const paymentTypes = useQuery(queries.paymentTypes()).data ?? [];
  const page = list.data;

  const remove = async (row: MoneyRow, reason: string) => {
    await api.deleteMoney(kind, row.id, reason);
  };

  return (
    <div className="flex flex-col gap-3">
      <div className="flex flex-wrap items-end gap-2">
        <SearchInput className="w-72" value={search} onChange={setSearch} placeholder={t('money.search')} />
        {/* The two boxes' error lines stand under both, at their width. */}
        <FaultRow className="flex items-end gap-2">
          <div className="flex flex-col text-sm">
            <label htmlFor="money-from">{t('sales.from')}</label>
            <DateField id="money-from" required className="w-48" max={dateTo} value={dateFrom} onChange={(iso) => iso && setDateFrom(iso)} />
          </div>
          <div className="flex flex-col text-sm">
            <label htmlFor="money-to">{t('sales.to')}</label>
            <DateField id="money-to" required className="w-48" min={dateFrom} value={dateTo} onChange={(iso) => iso && setDateTo(iso)} />
          </div>
        </FaultRow>
        <NativeSelect
          aria-label={t('money.category')}
          className="w-52"
          value={categoryId ?? ''}
          onChange={(e) => setCategoryId(e.target.value === '' ? null : Number(e.target.value))}
        >
          <option value="">{t('common.all')}</option>
          {categories.map((category) => (
            <option key={category.id} value={category.id}>
              {category.name}
            </option>
          ))}
        </NativeSelect>
        <div className="ms-auto flex gap-2">
          <Button variant="outline" onClick={() => setDialog({ name: 'categories' })}>
            <Tags size={16} aria-hidden="true" />
            {t('money.categories')}
          </Button>
          <Button data-testid={`add-${kind}`} onClick={() => setDialog({ name: 'form', row: null })}>
            <Plus size={16} aria-hidden="true" />
            {t(`money.add.${kind}`)}
          </Button>
        </div>
      </div>
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      <div className="overflow-x-auto rounded-lg border">
        <table data-testid={`${kind}-list`} className="w-full text-base">
          <thead className="bg-muted/50 text-sm text-muted-foreground">
            <tr>
              <th className="px-3 py-2 text-start font-medium">{t('ledger.date')}</th>
              <th className="px-3 py-2 text-start font-medium">{t('money.category')}</th>
              <th className="px-3 py-2 text-start font-medium">{t('money.description')}</th>
              <th className="px-3 py-2 text-start font-medium">{t('pos.paymentType')}</th>
              <th className="px-3 py-2 text-end font-medium">{t('ledger.amount')}</th>
              <th className="px-3 py-2" />
            </tr>
          </thead>
          <tbody>
            {page?.rows.map((row) => (
              <tr key={row.id} className="border-t">
                <td className="px-3 py-2 tabular">{formatDate(row.businessDate)}</td>
                <td className="px-3 py-2">
                  <span dir="auto">{row.category}</span>
                  {row.recurring !== 'none' && (
                    <span className="ms-2 inline-flex items-center gap-1 rounded-full bg-muted px-2 py-0.5 text-xs">
                      <Repeat size={12} aria-hidden="true" />
                      {t(`money.recurring.${row.recurring}`)}
                    </span>
                  )}
                  {row.fromRecurring && <span className="ms-2 text-sm text-muted-foreground">{t('money.autoCopy')}</span>}
                </td>
                <td className="px-3 py-2" dir="auto">
                  <div>{row.description}</div>
                  {row.staff && <div className="text-sm text-muted-foreground">{row.staff}</div>}
                  {row.reference && <div className="font-mono text-sm">{row.reference}</div>}
                </td>
                <td className="px-3 py-2">{row.paymentType}</td>
                <td className="px-3 py-2 text-end tabular whitespace-nowrap">{formatMoney(row.amountPaisa)}</td>
                <td className="px-3 py-2 text-end whitespace-nowrap">
                  {mayEdit && (
                    <Button size="sm" variant="ghost" onClick={() => setDialog({ name: 'form', row })}>
                      {t('common.edit')}
                    </Button>
                  )}
                  {mayDelete && (
                    <Button size="sm" variant="ghost" className="text-destructive" onClick={() => setDialog({ name: 'delete', row })}>
                      {t('common.delete')}
                    </Button>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>
        {page && page.rows.length === 0 && <p className="p-6 text-center text-muted-foreground">{t('money.empty')}</p>}
      </div>
      {page && (
        <p data-testid={`${kind}-total`} className="text-end font-medium">
          {t('money.totalShown', { count: page.total, amount: formatMoney(page.amountPaisa) })}
        </p>
      )}
      {dialog?.name === 'form' && (
        <MoneyDialog kind={kind} row={dialog.row} today={today} categories={categories} paymentTypes={paymentTypes} onClose={() => setDialog(null)} />
      )}
      {dialog?.name === 'delete' && (
        <ReasonDialog
          title={t('money.deleteTitle')}
          confirmLabel={t('common.delete')}
          onConfirm={(reason) => remove(dialog.row, reason)}
          onClose={() => setDialog(null)}
        />
      )}
      {dialog?.name === 'categories' && <MoneyCategoriesDialog kind={kind} categories={categories} onClose={() => setDialog(null)} />}
    </div>
  );
}
