import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useStatus } from '../../app/StatusContext';
import { api } from '../../bridge/api';
import type { DraftLine, HeldBill, InvoiceDraft, InvoiceView, PosContext, ProductRow } from '../../bridge/bindings.gen';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import type { InvoicePrintSize } from '../../print/documentPrinter';
import { usePrintInvoice } from '../../print/usePrintInvoice';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { lineFromProduct, mergeLine, newCart } from './cart';
import { CustomerSection } from './CustomerSection';
import type { CustomerPickerComponent } from './CustomerPickerSlot';
import { heldPayload, readHeldBill } from './heldBill';
import { HeldBillsDialog } from './HeldBillsDialog';
import { ItemEntry } from './ItemEntry';
import { LastSavedBanner } from './LastSavedBanner';
import { LinesTable } from './LinesTable';
import type { PaymentMode } from './payment';
import { sendDraft } from './sendDraft';
import { TotalsColumn } from './TotalsColumn';
import { useCounterKeys } from './useCounterKeys';
import { usePreview } from './usePreview';

export interface CounterSaleProps {
  context: PosContext;
  /** The customer search dialog; without it the bill stays a walk-in sale. */
  customerPicker?: CustomerPickerComponent;
}

/** What a stored sale changes: every list that shows invoices, stock, balances, visits, jobs or dues. */
const AFTER_SAVE = ['invoices', 'products', 'customers', 'visitSummary', 'jobBoard', 'due'];

const afterEvent = (step: () => void) => window.setTimeout(step, 0);

/**
 * One sale at the counter: items in, lines edited in place, priced by the native preview after
 * each pause, paid and saved once, printed, then a fresh bill with the focus back where the next
 * sale starts. Bills can be put on hold and taken back.
 */
export function CounterSale({ context, customerPicker: CustomerPicker }: CounterSaleProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const printer = usePrintInvoice();
  const layout = useStatus()?.layout ?? 'retail';
  const { settings } = context;

  const [cart, setCart] = useState<InvoiceDraft>(() => newCart(layout, settings));
  const [split, setSplit] = useState<PaymentMode>(null);
  const [tendered, setTendered] = useState<number | null>(null);
  const [buyback, setBuyback] = useState(false);
  const [couponText, setCouponText] = useState('');
  const [escArmed, setEscArmed] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const [lastSaved, setLastSaved] = useState<InvoiceView | null>(null);
  const [nonce, setNonce] = useState(0);
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<unknown>(null);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [heldOpen, setHeldOpen] = useState(false);
  // Set synchronously: a second Ctrl+Enter in the same instant must find the save already running.
  const savingNow = useRef(false);
  // A key pressed between the answer and the next render still sees the stored bill: never send it again.
  const storedCart = useRef<InvoiceDraft | null>(null);
  const itemBox = useRef<HTMLInputElement>(null);
  const paymentBox = useRef<HTMLInputElement>(null);

  const { preview, loading, error: previewError } = usePreview(sendDraft(cart, split, tendered, 0), nonce);
  const visit = useQuery({
    queryKey: queryKeys.visitSummary(cart.customerId ?? 0, cart.vehicleId),
    queryFn: () => api.visitSummary(cart.customerId as number, cart.vehicleId),
    enabled: cart.customerId !== null,
  });
  const visitData = cart.customerId !== null ? (visit.data ?? null) : null;
  const vehicleType = visitData?.vehicles.find((v) => v.id === cart.vehicleId)?.data.vehicleType ?? null;

  const patchCart = (patch: Partial<InvoiceDraft>) => {
    setCart((c) => ({ ...c, ...patch }));
    setEscArmed(false);
  };

  const focusItemBox = () => itemBox.current?.focus();
  const openPicker = () => {
    if (CustomerPicker) setPickerOpen(true);
  };

  const clearBill = () => {
    setCart(newCart(layout, settings));
    setSplit(null);
    setTendered(null);
    setBuyback(false);
    setEscArmed(false);
    setCouponText('');
    afterEvent(layout === 'service' && CustomerPicker ? openPicker : focusItemBox);
  };

  const addItem = (row: ProductRow, qtyMilli: number) => {
    const added = lineFromProduct(row, qtyMilli, buyback, vehicleType);
    setCart((c) => ({ ...c, lines: mergeLine(c.lines, added).lines }));
    setEscArmed(false);
    setBuyback(false);
  };

  const print = (size?: InvoicePrintSize) => (view: InvoiceView) =>
    printer.invoice(view, size).catch((e: unknown) => setMessage(errorText(t, e)));

  const save = async () => {
    if (savingNow.current || cart === storedCart.current || cart.lines.length === 0) return;
    savingNow.current = true;
    setSaving(true);
    setSaveError(null);
    try {
      const view = await api.saveInvoice(sendDraft(cart, split, tendered, 0));
      storedCart.current = cart;
      setLastSaved(view);
      setMessage(null);
      setNonce((n) => n + 1);
      for (const key of AFTER_SAVE) void client.invalidateQueries({ queryKey: [key] });
      if (settings.autoPrint) void print()(view);
      clearBill();
    } catch (e) {
      setSaveError(e);
    } finally {
      savingNow.current = false;
      setSaving(false);
    }
  };

  const customerName = visitData?.customer.name;
  const hold = async () => {
    if (cart.lines.length === 0) return;
    const label = customerName ?? (cart.walkinName.trim() || t('pos.heldDefault', { n: cart.lines.length }));
    try {
      await api.holdBill(label, heldPayload(cart, split, tendered));
    } catch {
      return;
    }
    void client.invalidateQueries({ queryKey: queryKeys.held });
    setMessage(t('pos.heldSaved', { label }));
    clearBill();
  };

  const takeHeld = (bill: HeldBill): boolean => {
    const state = readHeldBill(bill.payloadJson, layout, settings);
    if (!state) return false;
    setCart(state.cart);
    setSplit(state.split);
    setTendered(state.tendered);
    setMessage(null);
    return true;
  };

  const repeat = async () => {
    if (cart.customerId === null && cart.vehicleId === null) {
      setMessage(t('pos.repeatNeedsCustomer'));
      return;
    }
    let lines: DraftLine[];
    try {
      lines = await api.repeatLast(cart.vehicleId, cart.customerId);
    } catch {
      return;
    }
    if (lines.length === 0) {
      setMessage(t('pos.nothingToRepeat'));
      return;
    }
    patchCart({ lines: lines.map((l) => (l.kind === 'package' && vehicleType ? { ...l, vehicleType } : l)) });
    setMessage(null);
  };

  const chooseWalkin = () =>
    patchCart({ customerId: null, vehicleId: null, odometerKm: null, intervalKm: null, collectPreviousPaisa: 0, gstInvoice: false });

  useCounterKeys({
    pickCustomer: openPicker,
    focusItem: focusItemBox,
    focusPayment: () => {
      paymentBox.current?.focus();
      paymentBox.current?.select();
    },
    hold: () => void hold(),
    repeat: () => void repeat(),
    save: () => void save(),
    reprint: () => {
      if (lastSaved) void print()(lastSaved);
    },
    escape: () => {
      if (cart.lines.length === 0 && cart.customerId === null) return;
      if (escArmed) clearBill();
      else setEscArmed(true);
    },
  });

  const failure = saveError ?? previewError;
  const hasLines = cart.lines.length > 0;

  return (
    <div className="mx-auto grid w-full max-w-[96rem] gap-4 p-4 lg:grid-cols-[minmax(0,1fr)_24rem]">
      <div className="grid content-start gap-4">
        <div className="flex flex-wrap items-center gap-2">
          <h1 className="me-auto text-2xl font-semibold">{t('pos.title')}</h1>
          <Button size="sm" variant="outline" onClick={() => setHeldOpen(true)}>
            {t('pos.recall')}
          </Button>
          <Button size="sm" variant="outline" disabled={!hasLines} onClick={() => void hold()}>
            {t('pos.hold')}
          </Button>
          <Button size="sm" variant="outline" disabled={cart.customerId === null} onClick={() => void repeat()}>
            {t('pos.repeat')}
          </Button>
          <Button size="sm" variant="ghost" onClick={clearBill}>
            {t('pos.clear')}
          </Button>
        </div>

        {lastSaved && (
          <LastSavedBanner view={lastSaved} pageSize={settings.pageSize} onPrint={(size) => void print(size)(lastSaved)} />
        )}
        {message && <Alert>{message}</Alert>}
        {escArmed && <Alert variant="destructive">{t('pos.escAgain')}</Alert>}

        <CustomerSection cart={cart} visit={visitData} onPick={openPicker} onWalkin={chooseWalkin} onCart={patchCart} />
        <ItemEntry ref={itemBox} layout={layout} onAdd={addItem} autoFocus={layout === 'retail'} buyback={buyback} onBuyback={setBuyback} />
        <LinesTable lines={cart.lines} preview={preview} settings={settings} onLines={(lines) => setCart((c) => ({ ...c, lines }))} />
      </div>

      <aside className="grid content-start gap-3">
        <TotalsColumn
          ref={paymentBox}
          cart={cart}
          onCart={patchCart}
          preview={preview}
          previewLoading={loading}
          settings={settings}
          gstRateBp={context.gstRateBp}
          paymentTypes={context.paymentTypes}
          today={context.today}
          customerBalancePaisa={visitData ? visitData.customer.balancePaisa : null}
          couponText={couponText}
          onCouponText={setCouponText}
          split={split}
          onSplit={setSplit}
          tendered={tendered}
          onTendered={setTendered}
          exchange={null}
        />
        {failure !== null && failure !== undefined && <Alert variant="destructive">{errorText(t, failure)}</Alert>}
        <Button size="lg" data-testid="save-invoice" disabled={!hasLines || saving} onClick={() => void save()}>
          {t('pos.save')}
          <kbd className="rounded border border-primary-foreground/40 px-1 text-xs">Ctrl+Enter</kbd>
        </Button>
        <p className="text-xs text-muted-foreground">{t('pos.shortcuts')}</p>
      </aside>

      {pickerOpen && CustomerPicker && (
        <CustomerPicker
          onClose={() => setPickerOpen(false)}
          onPick={(customerId, vehicleId) => {
            setPickerOpen(false);
            patchCart({ customerId, vehicleId, odometerKm: null, intervalKm: null, collectPreviousPaisa: 0 });
            afterEvent(focusItemBox);
          }}
          onWalkin={() => {
            setPickerOpen(false);
            chooseWalkin();
            afterEvent(focusItemBox);
          }}
        />
      )}
      {heldOpen && <HeldBillsDialog onClose={() => setHeldOpen(false)} onTaken={takeHeld} />}
    </div>
  );
}
