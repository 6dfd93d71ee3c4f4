import { useMutation, useQuery } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { InvoiceView, RefundMethod, ReturnInput, ReturnLine, ReturnView } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import type { ExchangeHandOver } from '../../lib/exchangeHandOver';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { RefundChoice } from './RefundChoice';
import { anyInvalid, restockOf, returnableItems, returnLines, startingRefundMethod, type ReturnEntries } from './returnForm';
import { ReturnItemRow } from './ReturnItemRow';

export interface ReturnDialogProps {
  view: InvoiceView;
  onClose: () => void;
  /** The credit note of a return made here. */
  onReturned: (ret: ReturnView) => void;
  /** Given in exchange mode: the goods back, valued, for the counter to sell against. */
  onExchange?: (handOver: ExchangeHandOver) => void;
}

const MIN_REASON = 3;

/**
 * Goods back from a stored invoice, item by item or everything left. A return refunds at once
 * and makes a credit note; an exchange only values the goods and hands them to the counter.
 */
export function ReturnDialog({ view, onClose, onReturned, onExchange }: ReturnDialogProps) {
  const { t } = useTranslation();
  const context = useQuery(queries.posContext());
  const { id, invoiceNo, customerId } = view.invoice;
  const exchangeMode = onExchange !== undefined;
  const items = returnableItems(view.items);
  const [entries, setEntries] = useState<ReturnEntries>({ qty: {}, restock: {} });
  const [method, setMethod] = useState<RefundMethod>(() => startingRefundMethod(view));
  const [paymentTypeId, setPaymentTypeId] = useState<number | null>(null);
  const [reason, setReason] = useState('');
  // The buttons stay pressable without a reason: a press says so at the reason box and goes there.
  const [reasonPressed, setReasonPressed] = useState(false);
  const reasonBox = useRef<HTMLInputElement>(null);

  const send = useMutation({
    mutationFn: async ({ lines, refundMethod, paymentTypeId: typeId, reason: trimmed }: Omit<ReturnInput, 'invoiceId'>) => {
      if (onExchange) {
        const valuePaisa = await api.exchangeValue(id, lines);
        onExchange({ invoiceId: id, invoiceNo, customerId, lines, reason: trimmed, valuePaisa });
        return;
      }
      const ret = await api.createReturn({
        invoiceId: id,
        lines,
        refundMethod,
        paymentTypeId: typeId,
        reason: trimmed,
      });
      onReturned(ret);
    },
  });
  const sendLines = (chosen: ReturnLine[]) =>
    send.mutate({
      lines: chosen,
      refundMethod: method,
      paymentTypeId: method === 'cash' ? paymentTypeId : null,
      reason: reason.trim(),
    });

  const lines = returnLines(items, entries);
  const invalid = anyInvalid(items, entries);
  const reasonShort = reason.trim().length < MIN_REASON;
  const reasonOk = !reasonShort && !send.isPending;
  const selectedOk = reasonOk && !invalid && lines.length > 0;
  const reasonMarked = reasonPressed && reasonShort;
  const press = (chosen: ReturnLine[]) => {
    if (reasonShort) {
      setReasonPressed(true);
      reasonBox.current?.focus();
      return;
    }
    sendLines(chosen);
  };
  const setQty = (itemId: number, text: string) => setEntries((e) => ({ ...e, qty: { ...e.qty, [itemId]: text } }));
  const setRestock = (itemId: number, on: boolean) => setEntries((e) => ({ ...e, restock: { ...e.restock, [itemId]: on } }));

  return (
    <Dialog open onOpenChange={(open) => !open && !send.isPending && onClose()}>
      <DialogContent className="max-h-[92vh] max-w-3xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{t(exchangeMode ? 'returns.exchangeTitle' : 'returns.title', { no: invoiceNo })}</DialogTitle>
          <DialogDescription>{t(exchangeMode ? 'returns.exchangeIntro' : 'returns.intro')}</DialogDescription>
        </DialogHeader>
        <table className="w-full" data-testid="return-items">
          <thead>
            <tr className="border-b text-start text-sm text-muted-foreground">
              <th className="py-2 pe-3 text-start font-medium">{t('pos.columns.item')}</th>
              <th className="py-2 pe-3 text-start font-medium">{t('returns.sold')}</th>
              <th className="py-2 pe-3 text-start font-medium">{t('returns.left')}</th>
              <th className="py-2 pe-3 text-start font-medium">{t('returns.qty')}</th>
              <th className="py-2 text-center font-medium">{t('returns.restock')}</th>
            </tr>
          </thead>
          <tbody>
            {items.map((item, index) => (
              <ReturnItemRow
                key={item.id}
                item={item}
                first={index === 0}
                qty={entries.qty[item.id] ?? ''}
                restock={restockOf(item, entries)}
                onQty={(text) => setQty(item.id, text)}
                onRestock={(on) => setRestock(item.id, on)}
              />
            ))}
          </tbody>
        </table>
        {invalid && <Alert variant="destructive">{t('errors.returnQuantity')}</Alert>}
        {!exchangeMode && (
          <RefundChoice
            hasCustomer={customerId !== null}
            method={method}
            paymentTypeId={paymentTypeId}
            paymentTypes={context.data?.paymentTypes ?? []}
            onMethod={setMethod}
            onPaymentType={setPaymentTypeId}
          />
        )}
        <Field id="return-reason" label={t('reason.label')} error={reasonMarked ? t('errors.reasonRequired') : undefined}>
          <Input
            ref={reasonBox}
            id="return-reason"
            aria-invalid={reasonMarked ? 'true' : undefined}
            dir="auto"
            autoComplete="off"
            placeholder={t('returns.reasonHint')}
            value={reason}
            onChange={(e) => setReason(e.target.value)}
            onKeyDown={(e) => {
              if (e.key !== 'Enter' || !selectedOk) return;
              e.preventDefault();
              sendLines(lines);
            }}
          />
        </Field>
        {send.isError && <Alert variant="destructive">{errorText(t, send.error)}</Alert>}
        {/* The chosen lines come first: the reason's next stop is the usual action, as its Enter is. */}
        <div className="flex justify-end gap-2">
          <Button disabled={invalid || lines.length === 0 || send.isPending} onClick={() => press(lines)}>
            {t(exchangeMode ? 'returns.exchangeSelected' : 'returns.selected', { count: lines.length })}
          </Button>
          <Button variant="outline" disabled={send.isPending} onClick={() => press([])}>
            {t(exchangeMode ? 'returns.exchangeAll' : 'returns.all')}
          </Button>
        </div>
      </DialogContent>
    </Dialog>
  );
}
