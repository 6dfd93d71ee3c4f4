import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { Plus } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { usePermission } from '../../../app/usePermission';
import { api } from '../../../bridge/api';
import type { Supplier } from '../../../bridge/bindings.gen';
import { queries } from '../../../bridge/queries';
import { errorText } from '../../../bridge/result';
import { formatMoney } from '../../../i18n/format';
import { Alert } from '../../../ui/Alert';
import { Button } from '../../../ui/Button';
import { ReasonDialog } from '../../../ui/ReasonDialog';
import { SearchInput } from '../../../ui/SearchInput';
import { useDebounced } from '../../../ui/useDebounced';
import { SupplierDialog } from './SupplierDialog';
import { SupplierLedgerDialog } from './SupplierLedgerDialog';

/** The shop's suppliers with what it owes each; their forms, accounts and deletion. */
export function SuppliersTab() {
  const { t } = useTranslation();
  const canEdit = usePermission('canAddInventory');
  const canDelete = usePermission('canDeleteSupplier');
  const [text, setText] = useState('');
  const [editing, setEditing] = useState<Supplier | 'new' | null>(null);
  const [ledgerId, setLedgerId] = useState<number | null>(null);
  const [deleting, setDeleting] = useState<Supplier | null>(null);

  const q = useDebounced(text, 200);
  const list = useQuery({ ...queries.suppliers(q, false), placeholderData: keepPreviousData });
  const rows = list.data ?? [];

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-3">
        <SearchInput autoFocus className="min-w-72 flex-1" value={text} placeholder={t('suppliers.search')} onChange={setText} />
        {canEdit && (
          <Button className="ms-auto" onClick={() => setEditing('new')}>
            <Plus className="h-4 w-4" aria-hidden="true" />
            {t('suppliers.add')}
          </Button>
        )}
      </div>
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      {rows.length > 0 && (
        <div className="overflow-x-auto rounded-md border">
          <table className="w-full text-base" data-testid="supplier-list">
            <thead className="bg-muted/50 text-sm text-muted-foreground">
              <tr>
                <th className="p-2 text-start">{t('suppliers.company')}</th>
                <th className="p-2 text-start">{t('suppliers.contact')}</th>
                <th className="p-2 text-start">{t('suppliers.phone')}</th>
                <th className="p-2 text-start">{t('suppliers.city')}</th>
                <th className="p-2 text-end">{t('suppliers.products')}</th>
                <th className="p-2 text-end">{t('suppliers.balance')}</th>
                <th className="p-2" />
              </tr>
            </thead>
            <tbody>
              {rows.map((s) => (
                <tr key={s.id} className="border-t">
                  <td className="p-2 font-medium">{s.data.companyName}</td>
                  <td className="p-2">{s.data.contactPerson}</td>
                  <td className="p-2 font-mono text-sm">{s.data.phone}</td>
                  <td className="p-2">{s.data.city}</td>
                  <td className="p-2 text-end tabular">{s.products}</td>
                  <td className="p-2 text-end tabular">{formatMoney(s.balancePaisa)}</td>
                  <td className="p-2">
                    <div className="flex justify-end gap-1">
                      {canEdit && (
                        <>
                          <Button size="sm" variant="outline" onClick={() => setLedgerId(s.id)}>
                            {t('ledger.button')}
                          </Button>
                          <Button size="sm" variant="ghost" onClick={() => setEditing(s)}>
                            {t('common.edit')}
                          </Button>
                        </>
                      )}
                      {canDelete && (
                        <Button size="sm" variant="ghost" className="text-destructive" onClick={() => setDeleting(s)}>
                          {t('common.delete')}
                        </Button>
                      )}
                    </div>
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      )}
      {list.isSuccess && rows.length === 0 && (
        <p className="text-muted-foreground">{t(text.trim() !== '' ? 'common.noResults' : 'suppliers.empty')}</p>
      )}
      {editing && <SupplierDialog supplier={editing === 'new' ? null : editing} onClose={() => setEditing(null)} />}
      {ledgerId !== null && <SupplierLedgerDialog supplierId={ledgerId} onClose={() => setLedgerId(null)} />}
      {deleting && (
        <ReasonDialog
          title={t('suppliers.deleteTitle', { name: deleting.data.companyName })}
          confirmLabel={t('common.delete')}
          onConfirm={(reason) => api.deleteSupplier(deleting.id, reason)}
          onClose={() => setDeleting(null)}
        />
      )}
    </div>
  );
}
