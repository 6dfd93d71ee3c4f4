import { useEffect, useState } from 'react';
import { useLocation, useNavigate, useSearchParams } from 'react-router-dom';

import { api } from '../../bridge/api';
import type { DraftLine, InvoiceDraft, InvoiceSettings, PaymentType, PosLayout, ProductRow } from '../../bridge/bindings.gen';
import { addressId } from '../../lib/addressId';
import { handOverOf, type ExchangeHandOver } from '../../lib/exchangeHandOver';
import { lineFromProduct, mergeLine, newCart } from './cart';
import { paymentModeOf } from './correction';
import type { HeldState } from './heldBill';
import { useBillKeeper, type KeptBill } from './keptBill';
import type { PaymentMode } from './payment';
import { useAddressLoad } from './useAddressLoad';

/** The stored invoice being corrected on the counter. */
export interface Correction {
  id: number;
  number: string;
  /** What had been paid on it: the correction's difference is given back or collected. */
  paidPaisa: number;
}

export interface CounterDraftInput {
  layout: PosLayout;
  settings: InvoiceSettings;
  paymentTypes: readonly PaymentType[];
  /** The invoice or job card the address names could not be read. */
  onLoadFailed: (error: unknown) => void;
}

export interface CounterDraft {
  cart: InvoiceDraft;
  /** The stored invoice the address names ("?edit="), once it is on the counter. */
  editId: number | null;
  correction: Correction | null;
  /** The job card number of a bill made from a job card. */
  jobNo: string | null;
  /** The goods coming back when this bill is the new half of an exchange. */
  exchange: ExchangeHandOver | null;
  settlement: string;
  setSettlement: (settlement: string) => void;
  split: PaymentMode;
  setSplit: (split: PaymentMode) => void;
  tendered: number | null;
  setTendered: (tendered: number | null) => void;
  buyback: boolean;
  setBuyback: (buyback: boolean) => void;
  couponText: string;
  setCouponText: (text: string) => void;
  /** A first Escape asked to clear the bill; the next one clears it. */
  escArmed: boolean;
  armEscape: () => void;
  /** A change made by the cashier: it also disarms a pending Escape. */
  patchCart: (patch: Partial<InvoiceDraft>) => void;
  /** The lines as the lines table edits them in place. */
  setLines: (lines: DraftLine[]) => void;
  addItem: (row: ProductRow, qtyMilli: number, vehicleType: string | null) => void;
  appendLine: (line: DraftLine) => void;
  /** A held bill back on the counter. */
  restore: (held: HeldState) => void;
  /** A fresh bill; the address no longer names an invoice, a job or goods back. */
  clear: () => void;
}

/**
 * The bill on the counter and everything it is sent with: the cart, how it is paid, and what it
 * corrects, bills or exchanges. A bill opens as the address says (an invoice to correct, a job card
 * to bill, goods back in exchange) and otherwise as a fresh cart in the shop's layout.
 */
export function useCounterDraft({ layout, settings, paymentTypes, onLoadFailed }: CounterDraftInput): CounterDraft {
  const location = useLocation();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const editId = addressId(params.get('edit'));
  const jobId = addressId(params.get('job'));

  // A bill the address names (a correction, a job card, goods back) starts afresh; otherwise the
  // bill left on the counter when the cashier went to another screen comes back.
  const keeper = useBillKeeper();
  const [kept] = useState<Partial<KeptBill>>(() => {
    const named = editId !== null || jobId !== null || handOverOf(location.state) !== null;
    return (!named && keeper?.read()) || {};
  });
  const [exchange, setExchange] = useState(() => kept.exchange ?? handOverOf(location.state));
  const [cart, setCart] = useState<InvoiceDraft>(() => kept.cart ?? { ...newCart(layout, settings), customerId: exchange?.customerId ?? null });
  const [correction, setCorrection] = useState<Correction | null>(kept.correction ?? null);
  const [jobNo, setJobNo] = useState<string | null>(kept.jobNo ?? null);
  const [settlement, setSettlement] = useState(kept.settlement ?? 'refunded');
  const [split, setSplit] = useState<PaymentMode>(kept.split ?? null);
  const [tendered, setTendered] = useState<number | null>(kept.tendered ?? null);
  const [buyback, setBuyback] = useState(kept.buyback ?? false);
  const [couponText, setCouponText] = useState(kept.couponText ?? '');
  const [escArmed, setEscArmed] = useState(false);

  useEffect(() => {
    keeper?.keep({ cart, correction, jobNo, exchange, settlement, split, tendered, buyback, couponText });
  }, [keeper, cart, correction, jobNo, exchange, settlement, split, tendered, buyback, couponText]);

  useAddressLoad(
    editId,
    (id) => Promise.all([api.invoiceDraft(id), api.getInvoice(id)]),
    ([stored, view], id) => {
      setCart(stored);
      setSplit(paymentModeOf(stored, view.invoice.creditPaisa, paymentTypes));
      setTendered(null);
      setCorrection({ id, number: view.invoice.invoiceNo, paidPaisa: view.invoice.paidPaisa });
    },
    onLoadFailed,
  );

  useAddressLoad(
    jobId,
    (id) => api.jobCardDraft(id),
    (fromJob) => {
      setCart(fromJob);
      setSplit(null);
      setTendered(null);
      setJobNo(fromJob.notes);
    },
    onLoadFailed,
  );

  return {
    cart,
    editId,
    correction,
    jobNo,
    exchange,
    settlement,
    setSettlement,
    split,
    setSplit,
    tendered,
    setTendered,
    buyback,
    setBuyback,
    couponText,
    setCouponText,
    escArmed,
    armEscape: () => setEscArmed(true),
    patchCart: (patch) => {
      setCart((c) => ({ ...c, ...patch }));
      setEscArmed(false);
    },
    setLines: (lines) => setCart((c) => ({ ...c, lines })),
    addItem: (row, qtyMilli, vehicleType) => {
      const added = lineFromProduct(row, qtyMilli, buyback, vehicleType);
      setCart((c) => ({ ...c, lines: mergeLine(c.lines, added).lines }));
      setEscArmed(false);
      setBuyback(false);
    },
    appendLine: (line) => {
      setCart((c) => ({ ...c, lines: [...c.lines, line] }));
      setEscArmed(false);
    },
    restore: (held) => {
      setCart(held.cart);
      setSplit(held.split);
      setTendered(held.tendered);
    },
    clear: () => {
      setCart(newCart(layout, settings));
      setSplit(null);
      setTendered(null);
      setBuyback(false);
      setEscArmed(false);
      setCouponText('');
      setCorrection(null);
      setJobNo(null);
      setExchange(null);
      setSettlement('refunded');
      if (location.state !== null || location.search !== '') void navigate(location.pathname, { replace: true });
    },
  };
}
