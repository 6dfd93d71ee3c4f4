import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { Plus, Truck, Undo2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../../app/StatusContext';
import type { PoFilter, PoView } from '../../../bridge/bindings.gen';
import { queries } from '../../../bridge/queries';
import { errorText } from '../../../bridge/result';
import { Alert } from '../../../ui/Alert';
import { Button } from '../../../ui/Button';
import { NativeSelect } from '../../../ui/NativeSelect';
import { SearchInput } from '../../../ui/SearchInput';
import { useDebounced } from '../../../ui/useDebounced';
import { PurchaseForm, type OrderStart } from './PurchaseForm';
import { PurchaseList } from './PurchaseList';
import { PurchaseOrderDialog } from './PurchaseOrderDialog';
import { poStatuses } from './purchaseState';
import { SupplierReturnDialog } from './SupplierReturnDialog';

export interface PurchasesTabProps {
  start: OrderStart | null;
  onStarted: () => void;
}

const PAGE = 100;

type FormOpen = { mode: 'stockIn' | 'order'; start: OrderStart | null; editing: PoView | null };

/** The shop's purchases, and where goods come in: stock in with the bill, or an order received later. */
export function PurchasesTab({ start, onStarted }: PurchasesTabProps) {
  const { t } = useTranslation();
  const ordersOn = useModule('purchase_orders');
  const [text, setText] = useState('');
  const [status, setStatus] = useState<string | null>(null);
  const [limit, setLimit] = useState(PAGE);
  const [form, setForm] = useState<FormOpen | null>(() => (start ? { mode: ordersOn ? 'order' : 'stockIn', start, editing: null } : null));
  const [shownStart, setShownStart] = useState(start);
  const [openId, setOpenId] = useState<number | null>(null);
  const [returning, setReturning] = useState(false);

  // An order start that arrives while the tab is open (the items load after the tab shows) opens the form too.
  if (start !== shownStart) {
    setShownStart(start);
    if (start) setForm({ mode: ordersOn ? 'order' : 'stockIn', start, editing: null });
  }

  const q = useDebounced(text, 200);
  const filter: PoFilter = { q, supplierId: null, status, dateFrom: null, dateTo: null, includeDeleted: false, limit, offset: 0 };
  const list = useQuery({ ...queries.purchases(filter), placeholderData: keepPreviousData });
  const rows = list.data?.rows ?? [];
  const total = list.data?.total ?? 0;

  const closeForm = () => {
    if (form?.start) onStarted();
    setForm(null);
  };

  if (form) {
    return (
      <PurchaseForm
        mode={form.mode}
        start={form.start}
        editing={form.editing}
        onClose={closeForm}
        onSaved={(view) => {
          closeForm();
          setOpenId(view.id);
        }}
      />
    );
  }

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-3">
        <SearchInput className="min-w-72 flex-1" value={text} placeholder={t('purchases.search')} onChange={setText} />
        <label className="flex items-center gap-2">
          {t('purchases.status')}
          <NativeSelect className="w-44" value={status ?? ''} onChange={(e) => setStatus(e.target.value === '' ? null : e.target.value)}>
            <option value="">{t('common.all')}</option>
            {poStatuses.map((s) => (
              <option key={s} value={s}>
                {t(`purchases.statuses.${s}`)}
              </option>
            ))}
          </NativeSelect>
        </label>
        <div className="ms-auto flex flex-wrap gap-2">
          <Button variant="outline" onClick={() => setReturning(true)}>
            <Undo2 className="h-4 w-4" aria-hidden="true" />
            {t('money.supplierReturn')}
          </Button>
          {ordersOn && (
            <Button variant="outline" onClick={() => setForm({ mode: 'order', start: null, editing: null })}>
              <Plus className="h-4 w-4" aria-hidden="true" />
              {t('purchases.newOrder')}
            </Button>
          )}
          <Button data-testid="stock-in" onClick={() => setForm({ mode: 'stockIn', start: null, editing: null })}>
            <Truck className="h-4 w-4" aria-hidden="true" />
            {t('purchases.stockIn')}
          </Button>
        </div>
      </div>
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      {rows.length > 0 && <PurchaseList rows={rows} onOpen={setOpenId} />}
      {list.isSuccess && rows.length === 0 && <p className="text-muted-foreground">{t('purchases.empty')}</p>}
      {rows.length < total && (
        <Button className="self-start" size="sm" variant="outline" onClick={() => setLimit((n) => n + PAGE)}>
          {t('common.more')}
        </Button>
      )}
      {openId !== null && (
        <PurchaseOrderDialog
          id={openId}
          onClose={() => setOpenId(null)}
          onEdit={(view) => {
            setOpenId(null);
            setForm({ mode: 'order', start: null, editing: view });
          }}
        />
      )}
      {returning && <SupplierReturnDialog onClose={() => setReturning(false)} />}
    </div>
  );
}
