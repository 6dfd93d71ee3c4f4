import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { useRef, useState, type KeyboardEvent } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate, useSearchParams } from 'react-router-dom';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatMoney } from '../../i18n/format';
import { addressId } from '../../lib/addressId';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { useDebounced } from '../../ui/useDebounced';
import { InvoiceDetailDialog } from './InvoiceDetailDialog';
import { InvoiceFilters } from './InvoiceFilters';
import { invoiceFilter, netSalesPaisa, PAGE_STEP, type ListFields } from './invoiceList';
import { InvoiceTable } from './InvoiceTable';
import { VerifyReceiptDialog } from './VerifyReceiptDialog';
import { WarrantyDialog } from './WarrantyDialog';

const typingDelayMs = 200;

type OpenTool = 'verify' | 'warranty' | null;

/** The invoices of a date range with search; the open invoice lives in the address ("open"). */
export function InvoicesList({ today }: { today: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const openId = addressId(params.get('open'));
  const [fields, setFields] = useState<ListFields>({ dateFrom: today, dateTo: today, q: '', includeDeleted: false, limit: PAGE_STEP });
  const [tool, setTool] = useState<OpenTool>(null);
  const q = useDebounced(fields.q, typingDelayMs);

  const filter = invoiceFilter({ ...fields, q });
  const list = useQuery({ ...queries.invoices(filter), placeholderData: keepPreviousData });
  const rows = list.data?.rows ?? [];
  const total = list.data?.total ?? 0;

  const patch = (change: Partial<ListFields>) => setFields((f) => ({ ...f, ...change }));
  const setOpen = (id: number | null) => setParams(id === null ? {} : { open: String(id) }, { replace: true });

  const bodyRef = useRef<HTMLTableSectionElement | null>(null);
  // The rows answer the text typed, not one still waiting for its pause or its answer.
  const listed = q === fields.q && list.isSuccess && !list.isPlaceholderData;
  const onSearchKeyDown = (e: KeyboardEvent) => {
    if (e.key === 'Enter' && listed && rows.length === 1) {
      e.preventDefault();
      setOpen(rows[0].id);
    } else if (e.key === 'ArrowDown' && rows.length > 0) {
      e.preventDefault();
      bodyRef.current?.querySelector('tr')?.focus();
    }
  };

  return (
    <div className="flex flex-col gap-4 p-6">
      <div className="flex items-center justify-between gap-4">
        <h1 className="text-3xl font-semibold">{t('sales.title')}</h1>
        <div className="flex gap-2">
          <Button variant="outline" onClick={() => setTool('warranty')}>
            {t('warranty.title')}
          </Button>
          <Button variant="outline" onClick={() => setTool('verify')}>
            {t('sales.verify')}
          </Button>
          <Button onClick={() => void navigate('/pos')}>{t('sales.newSale')}</Button>
        </div>
      </div>
      <InvoiceFilters fields={fields} onChange={patch} onSearchKeyDown={onSearchKeyDown} />
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      <InvoiceTable rows={rows} showDate={fields.dateFrom !== fields.dateTo} loaded={list.data !== undefined} onOpen={setOpen} bodyRef={bodyRef} />
      {total > 0 && (
        <div className="flex items-center justify-between gap-4 text-sm text-muted-foreground" data-testid="invoice-footer">
          <span>{t('common.showing', { shown: rows.length, total })}</span>
          <span className="text-base font-semibold text-foreground tabular">{t('sales.net', { amount: formatMoney(netSalesPaisa(rows)) })}</span>
          {rows.length < total && (
            <Button variant="outline" onClick={() => patch({ limit: fields.limit + PAGE_STEP })}>
              {t('common.more')}
            </Button>
          )}
        </div>
      )}
      {openId !== null && <InvoiceDetailDialog invoiceId={openId} onClose={() => setOpen(null)} />}
      {tool === 'verify' && <VerifyReceiptDialog onClose={() => setTool(null)} />}
      {tool === 'warranty' && <WarrantyDialog onClose={() => setTool(null)} />}
    </div>
  );
}
