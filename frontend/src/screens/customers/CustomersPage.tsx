import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { Plus } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule, useStatus } from '../../app/StatusContext';
import { useTerm } from '../../app/useTerm';
import { api } from '../../bridge/api';
import type { CustomerDetail, CustomerRow } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { ReasonDialog } from '../../ui/ReasonDialog';
import { SearchInput } from '../../ui/SearchInput';
import { useDebounced } from '../../ui/useDebounced';
import { CsvImportExport } from '../shared/CsvImportExport';
import { CustomerAccountDialog } from '../shared/customers/CustomerAccountDialog';
import { CustomerDialog } from '../shared/customers/CustomerDialog';
import { customerCsvColumns } from './customerCsvColumns';
import { listFilter, PAGE } from './customerFilter';
import { CustomerTable } from './CustomerTable';
import { MergeCustomersDialog } from './MergeCustomersDialog';

/**
 * The shop's customers: a ranked search with two quick filters, and from each row the account,
 * the form, merging duplicates and deletion. CSV export and import are for admins and managers.
 */
export function CustomersPage() {
  const { t } = useTranslation();
  const term = useTerm();
  const role = useStatus()?.session?.role;
  const admin = role === 'admin';
  const manages = admin || role === 'manager';
  const vehiclesOn = useModule('vehicles');

  const [text, setText] = useState('');
  const [outstanding, setOutstanding] = useState(false);
  const [dormant, setDormant] = useState(false);
  const [limit, setLimit] = useState(PAGE);
  const [editing, setEditing] = useState<CustomerDetail | 'new' | null>(null);
  const [deleting, setDeleting] = useState<CustomerRow | null>(null);
  const [merging, setMerging] = useState<CustomerRow | null>(null);
  const [accountId, setAccountId] = useState<number | null>(null);

  const q = useDebounced(text, 200);
  const filter = listFilter({ q, outstanding, dormant, limit });
  const list = useQuery({ ...queries.customers(filter), placeholderData: keepPreviousData });
  const rows = list.data?.rows ?? [];
  const total = list.data?.total ?? 0;

  // A customer that cannot be loaded opens nothing: the list shows it as it stands.
  const openEditor = (row: CustomerRow) =>
    void api.getCustomer(row.id).then(
      (detail) => setEditing(detail),
      () => undefined,
    );

  return (
    <div className="flex flex-col gap-4 p-4">
      <h1 className="text-2xl font-semibold">{term('customers')}</h1>
      <div className="flex flex-wrap items-center gap-4">
        <SearchInput
          autoFocus
          className="min-w-[30rem] flex-1"
          value={text}
          placeholder={t('customers.search')}
          onChange={(next) => {
            setText(next);
            setLimit(PAGE);
          }}
        />
        <label className="flex items-center gap-2">
          <input type="checkbox" className="h-4 w-4" checked={outstanding} onChange={(e) => setOutstanding(e.target.checked)} />
          {t('customers.outstanding')}
        </label>
        <label className="flex items-center gap-2">
          <input type="checkbox" className="h-4 w-4" checked={dormant} onChange={(e) => setDormant(e.target.checked)} />
          {t('customers.dormant')}
        </label>
        <div className="ms-auto flex flex-wrap items-center gap-2">
          <CsvImportExport
            name="customers"
            columns={customerCsvColumns}
            canExport={manages}
            canImport={manages}
            exportFile={(path) => api.exportCustomers(path)}
            previewImport={(path) => api.previewCustomerImport(path)}
            importFile={(path) => api.importCustomers(path)}
          />
          <Button onClick={() => setEditing('new')}>
            <Plus className="h-4 w-4" aria-hidden="true" />
            {t('customers.add')}
          </Button>
        </div>
      </div>
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      {rows.length > 0 && (
        <CustomerTable
          rows={rows}
          vehiclesOn={vehiclesOn}
          canMerge={admin}
          canDelete={manages}
          onAccount={(row) => setAccountId(row.id)}
          onEdit={openEditor}
          onMerge={setMerging}
          onDelete={setDeleting}
        />
      )}
      {list.isSuccess && rows.length === 0 && (
        <p className="text-muted-foreground">{t(text.trim() !== '' ? 'common.noResults' : 'customers.empty')}</p>
      )}
      {total > 0 && (
        <div className="flex items-center gap-3 text-sm text-muted-foreground">
          <span data-testid="customer-count">{t('common.showing', { shown: rows.length, total })}</span>
          {rows.length < total && (
            <Button size="sm" variant="outline" onClick={() => setLimit((n) => n + PAGE)}>
              {t('common.more')}
            </Button>
          )}
        </div>
      )}
      {editing && <CustomerDialog initial={editing === 'new' ? null : editing} onClose={() => setEditing(null)} />}
      {accountId !== null && <CustomerAccountDialog customerId={accountId} onClose={() => setAccountId(null)} />}
      {merging && <MergeCustomersDialog keep={merging} onClose={() => setMerging(null)} />}
      {deleting && (
        <ReasonDialog
          title={t('customers.deleteTitle', { name: deleting.name })}
          confirmLabel={t('common.delete')}
          onConfirm={(reason) => api.deleteCustomer(deleting.id, reason)}
          onClose={() => setDeleting(null)}
        />
      )}
    </div>
  );
}
