import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { ExchangeResult, InvoiceDraft, InvoiceSettings, InvoiceView } from '../../bridge/bindings.gen';
import type { InvoicePrintSize } from '../../print/documentPrinter';
import { usePrintInvoice } from '../../print/usePrintInvoice';
import type { CounterDraft } from './useCounterDraft';

/** What a stored sale changes: every list that shows invoices, stock, balances, visits, jobs or dues. */
export interface CounterSaveInput {
  bill: CounterDraft;
  /** The bill as it is sent. */
  draft: InvoiceDraft;
  settings: InvoiceSettings;
  reprice: () => void;
  /** A fresh bill after the save; `focusStep` = the focus goes where the next sale starts. */
  clearBill: (focusStep: boolean) => void;
  say: (message: string | null) => void;
  sayError: (error: unknown) => void;
}

export interface CounterSave {
  save: () => Promise<void>;
  /** The correction of a stored invoice, once its reason is given. */
  saveCorrection: (reason: string) => Promise<void>;
  saving: boolean;
  saveError: unknown;
  /** The correction waits for its reason in the dialog. */
  reasonOpen: boolean;
  closeReason: () => void;
  lastSaved: InvoiceView | null;
  /**
   * After a correction: what it paid more (to collect) or less (to give back) than before; after an
   * exchange whose goods back were worth more than the new bill, the cash to give back; else null.
   */
  paidDifferencePaisa: number | null;
  /** After an exchange whose left-over value the customer keeps as store credit: that value; else null. */
  storeCreditPaisa: number | null;
  print: (view: InvoiceView, size?: InvoicePrintSize) => void;
}

/**
 * Storing the bill, once: as a sale, as the new half of an exchange (whose credit note prints at
 * once) or, after a reason, as the correction of a stored invoice. Every stored bill is followed by
 * the banner, fresh lists, the print when the shop prints by itself, and a new bill.
 */
export function useCounterSave({ bill, draft, settings, reprice, clearBill, say, sayError }: CounterSaveInput): CounterSave {
  const { t } = useTranslation();
  const printer = usePrintInvoice();
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<unknown>(null);
  const [reasonOpen, setReasonOpen] = useState(false);
  const [lastSaved, setLastSaved] = useState<InvoiceView | null>(null);
  const [paidBefore, setPaidBefore] = useState<number | null>(null);
  const [exchanged, setExchanged] = useState<Pick<ExchangeResult, 'differencePaisa' | 'settlement'> | null>(null);
  // Set synchronously: a second Ctrl+Enter in the same instant must find the save already running.
  const savingNow = useRef(false);
  // A key pressed between the answer and the next render still sees the stored bill: never send it again.
  const storedCart = useRef<InvoiceDraft | null>(null);
  const { cart, correction, exchange } = bill;

  const print = (view: InvoiceView, size?: InvoicePrintSize) => void printer.invoice(view, size).catch(sayError);

  const afterSaved = (view: InvoiceView, corrected: boolean) => {
    storedCart.current = cart;
    setLastSaved(view);
    say(corrected ? t('pos.edited', { no: view.invoice.invoiceNo }) : null);
    reprice();
    if (settings.autoPrint) print(view);
    clearBill(!corrected);
  };

  const store = async (): Promise<InvoiceView> => {
    if (!exchange) return api.saveInvoice(draft);
    const done = await api.exchange({
      invoiceId: exchange.invoiceId,
      lines: exchange.lines,
      reason: exchange.reason,
      draft,
      settlement: bill.settlement,
    });
    printer.creditNote(done.creditNote).catch(sayError);
    setExchanged(done);
    return done.invoice;
  };

  const save = async () => {
    if (savingNow.current || cart === storedCart.current || cart.lines.length === 0) return;
    if (correction) {
      setReasonOpen(true);
      return;
    }
    savingNow.current = true;
    setSaving(true);
    setSaveError(null);
    setPaidBefore(null);
    setExchanged(null);
    try {
      afterSaved(await store(), false);
    } catch (e) {
      setSaveError(e);
    } finally {
      savingNow.current = false;
      setSaving(false);
    }
  };

  const saveCorrection = async (reason: string) => {
    if (!correction) return;
    const corrected = await api.editInvoice(correction.id, draft, reason);
    setPaidBefore(correction.paidPaisa);
    setExchanged(null);
    afterSaved(corrected, true);
  };

  const correctedBy = lastSaved && paidBefore !== null ? lastSaved.invoice.paidPaisa - paidBefore : null;
  const paidDifferencePaisa = exchanged?.settlement === 'refunded' ? exchanged.differencePaisa : correctedBy;
  const storeCreditPaisa = exchanged?.settlement === 'store_credit' ? -exchanged.differencePaisa : null;
  return {
    save,
    saveCorrection,
    saving,
    saveError,
    reasonOpen,
    closeReason: () => setReasonOpen(false),
    lastSaved,
    paidDifferencePaisa,
    storeCreditPaisa,
    print,
  };
}
