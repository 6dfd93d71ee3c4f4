import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../../app/StatusContext';
import { api } from '../../../bridge/api';
import type { PoView, ReceiveInput, SupplierPaymentInput } from '../../../bridge/bindings.gen';
import { queries } from '../../../bridge/queries';
import { queryKeys } from '../../../bridge/queryKeys';
import { errorText } from '../../../bridge/result';
import { formatDateTime } from '../../../i18n/dates';
import { Alert } from '../../../ui/Alert';
import { Button } from '../../../ui/Button';
import { Dialog } from '../../../ui/Dialog';
import { DialogContent } from '../../../ui/DialogContent';
import { DialogDescription } from '../../../ui/DialogDescription';
import { DialogHeader } from '../../../ui/DialogHeader';
import { DialogTitle } from '../../../ui/DialogTitle';
import { ReasonDialog } from '../../../ui/ReasonDialog';
import { LabelPrintDialog } from '../../shared/LabelPrintDialog';
import { PurchaseItemsTable } from './PurchaseItemsTable';
import { PurchaseMoneyBox } from './PurchaseMoneyBox';
import { labelVariantIds, poActions } from './purchaseState';
import { PurchaseTotalsBox } from './PurchaseTotalsBox';
import { cashPayment, receiveInputOf, type ReceiveEntries } from './receiveEntries';

export interface PurchaseOrderDialogProps {
  id: number;
  onClose: () => void;
  onEdit: (view: PoView) => void;
}

type Asking = 'cancel' | 'delete' | 'labels' | null;

/** The dialog's controls in page order; its close button comes last. */
const controls = 'button:not(:disabled), input:not(:disabled), select:not(:disabled), textarea:not(:disabled)';

/** One purchase: what was ordered and received, receiving the rest, paying, cancelling, deleting, labels. */
export function PurchaseOrderDialog({ id, onClose, onEdit }: PurchaseOrderDialogProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const batchesOn = useModule('batches_expiry');
  const serialsOn = useModule('serials');
  const [entries, setEntries] = useState<ReceiveEntries>({});
  const [amount, setAmount] = useState<number | null>(null);
  const [close, setClose] = useState(false);
  const [asking, setAsking] = useState<Asking>(null);

  const query = useQuery({ ...queries.purchase(id), staleTime: 0 });
  const po = query.data;
  const contentRef = useRef<HTMLDivElement>(null);
  const loaded = po !== undefined;

  // The focus waits on the panel while the order loads, then goes to its first action, unless
  // the user has moved it meanwhile.
  const focusFirstAction = () => contentRef.current?.querySelector<HTMLElement>(controls)?.focus();
  useEffect(() => {
    if (loaded && document.activeElement === contentRef.current) focusFirstAction();
  }, [loaded]);

  const receive = useMutation({
    mutationFn: (input: ReceiveInput) => api.receivePurchaseOrder(id, input),
    onSuccess: (view) => {
      client.setQueryData(queryKeys.purchase(id), view);
      setEntries({});
      setAmount(null);
      setClose(false);
    },
  });
  const pay = useMutation({
    mutationFn: (input: SupplierPaymentInput) => api.paySupplier(input),
    onSuccess: () => {
      setAmount(null);
    },
  });

  const actions = po ? poActions(po) : null;
  const description = po
    ? [
        po.supplierName ?? t('purchases.noSupplier'),
        po.supplierInvoiceNo && t('purchases.billShort', { no: po.supplierInvoiceNo }),
        po.warehouseName,
        po.createdByName,
      ]
        .filter(Boolean)
        .join(' · ')
    : '';
  const labelIds = po ? labelVariantIds(po.items) : [];

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent
        ref={contentRef}
        className="max-h-[95vh] max-w-5xl overflow-y-auto"
        onOpenAutoFocus={(event) => {
          event.preventDefault();
          if (loaded) focusFirstAction();
          else contentRef.current?.focus();
        }}
      >
        <DialogHeader>
          <DialogTitle>{po ? `${po.poNo} · ${t(`purchases.statuses.${po.status}`)}` : t('common.loading')}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        {query.isError && <Alert variant="destructive">{errorText(t, query.error)}</Alert>}
        {po && actions && (
          <>
            {po.deletedAt && (
              <Alert variant="destructive">{t('sales.deletedNote', { when: formatDateTime(po.deletedAt), reason: po.deleteReason ?? '' })}</Alert>
            )}
            <div className="flex flex-wrap gap-2">
              {actions.edit && (
                <Button variant="outline" onClick={() => onEdit(po)}>
                  {t('common.edit')}
                </Button>
              )}
              {actions.cancel && (
                <Button variant="outline" onClick={() => setAsking('cancel')}>
                  {t('purchases.cancelOrder')}
                </Button>
              )}
              {actions.labels && (
                <Button variant="outline" onClick={() => setAsking('labels')}>
                  {t('purchases.labels')}
                </Button>
              )}
              {actions.remove && (
                <Button variant="outline" className="ms-auto text-destructive" onClick={() => setAsking('delete')}>
                  {t('common.delete')}
                </Button>
              )}
            </div>
            <PurchaseItemsTable
              items={po.items}
              receivable={actions.receive}
              batchesOn={batchesOn}
              serialsOn={serialsOn}
              entries={entries}
              onEntry={(itemId, entry) => setEntries((e) => ({ ...e, [itemId]: entry }))}
            />
            <div className="grid gap-6 md:grid-cols-2">
              {actions.moneyBox ? (
                <PurchaseMoneyBox
                  actions={actions}
                  amount={amount}
                  onAmount={setAmount}
                  close={close}
                  onClose={setClose}
                  busy={receive.isPending || pay.isPending}
                  onReceive={() => receive.mutate(receiveInputOf(po.items, entries, close, cashPayment(amount)))}
                  onPay={() => pay.mutate({ supplierId: po.supplierId ?? 0, poId: id, pay: cashPayment(amount), note: '' })}
                  error={receive.error ?? pay.error}
                />
              ) : (
                <div />
              )}
              <PurchaseTotalsBox po={po} />
            </div>
            {po.billImageDataUrl && (
              <img src={po.billImageDataUrl} alt={t('purchases.billPhoto')} className="max-h-96 self-start rounded-md border object-contain" />
            )}
          </>
        )}
        {po && asking === 'cancel' && (
          <ReasonDialog
            title={t('purchases.cancelOrder')}
            confirmLabel={t('purchases.cancelOrder')}
            onConfirm={(reason) => api.cancelPurchaseOrder(id, reason).then((view) => void client.setQueryData(queryKeys.purchase(id), view))}
            onClose={() => setAsking(null)}
          />
        )}
        {po && asking === 'delete' && (
          <ReasonDialog
            title={t('purchases.deleteTitle', { no: po.poNo })}
            confirmLabel={t('common.delete')}
            onConfirm={(reason) => api.deletePurchase(id, reason).then(() => onClose())}
            onClose={() => setAsking(null)}
          />
        )}
        {po && asking === 'labels' && (
          <LabelPrintDialog
            variantIds={labelIds}
            title={t('purchases.labelsFor', { count: labelIds.length, no: po.poNo })}
            onClose={() => setAsking(null)}
          />
        )}
      </DialogContent>
    </Dialog>
  );
}
