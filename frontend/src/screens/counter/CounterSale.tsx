import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useSearchParams } from 'react-router-dom';

import { useModule, useStatus } from '../../app/StatusContext';
import { api } from '../../bridge/api';
import type { CustomerDetail, DraftLine, HeldBill, InvoiceDraft, InvoiceView, PosContext, ProductRow, VisitSummary } from '../../bridge/bindings.gen';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import type { InvoicePrintSize } from '../../print/documentPrinter';
import { usePrintInvoice } from '../../print/usePrintInvoice';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { ReasonDialog } from '../../ui/ReasonDialog';
import { lineFromProduct, mergeLine, newCart } from './cart';
import { addressId, paymentModeOf } from './correction';
import { CustomerSection } from './CustomerSection';
import { DetailsSection } from './DetailsSection';
import { handOverOf } from './exchangeHandOver';
import type { CustomerPickerComponent } from './CustomerPickerSlot';
import { heldPayload, readHeldBill } from './heldBill';
import { HeldBillsDialog } from './HeldBillsDialog';
import { ItemEntry } from './ItemEntry';
import { LastSavedBanner } from './LastSavedBanner';
import { LinesTable } from './LinesTable';
import type { PaymentMode } from './payment';
import { sendDraft } from './sendDraft';
import { TotalsColumn } from './TotalsColumn';
import { VehicleDialog } from '../customers/VehicleDialog';
import { useCounterKeys } from './useCounterKeys';
import { useCustomerSteps } from './useCustomerSteps';
import { useAddressLoad } from './useAddressLoad';
import { usePreview } from './usePreview';

export interface CounterSaleProps {
  context: PosContext;
  /** The customer search dialog; without it the bill stays a walk-in sale. */
  customerPicker?: CustomerPickerComponent;
}

/** What a stored sale changes: every list that shows invoices, stock, balances, visits, jobs or dues. */
const AFTER_SAVE = ['invoices', 'products', 'customers', 'visitSummary', 'jobBoard', 'due'];

const afterEvent = (step: () => void) => window.setTimeout(step, 0);

/** The stored invoice being corrected on the counter. */
interface Correction {
  id: number;
  number: string;
}

/**
 * One sale at the counter: items in, lines edited in place, priced by the native preview after
 * each pause, paid and saved once, printed, then a fresh bill with the focus back where the next
 * sale starts. Bills can be put on hold and taken back. The same screen corrects a stored invoice
 * ("?edit="), bills a job card ("?job=") and makes the new bill of an exchange (navigation state).
 */
export function CounterSale({ context, customerPicker: CustomerPicker }: CounterSaleProps) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const printer = usePrintInvoice();
  const layout = useStatus()?.layout ?? 'retail';
  const vehiclesOn = useModule('vehicles');
  const { settings } = context;
  const location = useLocation();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const editId = addressId(params.get('edit'));
  const jobId = addressId(params.get('job'));

  const [exchange, setExchange] = useState(() => handOverOf(location.state));
  const [cart, setCart] = useState<InvoiceDraft>(() => ({ ...newCart(layout, settings), customerId: exchange?.customerId ?? null }));
  const [correction, setCorrection] = useState<Correction | null>(null);
  const [jobNo, setJobNo] = useState<string | null>(null);
  const [settlement, setSettlement] = useState('refunded');
  const [reasonOpen, setReasonOpen] = useState(false);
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
  const [addingVehicle, setAddingVehicle] = useState(false);
  // Set synchronously: a second Ctrl+Enter in the same instant must find the save already running.
  const savingNow = useRef(false);
  // A key pressed between the answer and the next render still sees the stored bill: never send it again.
  const storedCart = useRef<InvoiceDraft | null>(null);
  const itemBox = useRef<HTMLInputElement>(null);
  const paymentBox = useRef<HTMLInputElement>(null);
  const odometerBox = useRef<HTMLInputElement>(null);

  const exchangeCredit = exchange?.valuePaisa ?? 0;
  const draft = sendDraft(cart, split, tendered, exchangeCredit);
  const { preview, loading, error: previewError } = usePreview(draft, correction?.id ?? null, nonce);
  const visit = useQuery({
    queryKey: queryKeys.visitSummary(cart.customerId ?? 0, cart.vehicleId),
    queryFn: () => api.visitSummary(cart.customerId as number, cart.vehicleId),
    enabled: cart.customerId !== null,
    // Another vehicle of the same customer keeps the section on screen while its summary loads.
    placeholderData: (previous: VisitSummary | undefined) => (previous?.customer.id === cart.customerId ? previous : undefined),
  });
  const visitData = cart.customerId !== null && visit.data?.customer.id === cart.customerId ? visit.data : null;
  const chosenVehicle = visitData?.vehicles.find((v) => v.id === cart.vehicleId);
  const vehicleType = chosenVehicle?.data.vehicleType ?? null;
  const activeStaff = context.staff.filter((s) => s.data.isActive);

  const patchCart = (patch: Partial<InvoiceDraft>) => {
    setCart((c) => ({ ...c, ...patch }));
    setEscArmed(false);
  };

  const focusItemBox = () => itemBox.current?.focus();
  const steps = useCustomerSteps({
    layout,
    vehiclesOn,
    cart,
    visit: visitData,
    onCart: patchCart,
    focusOdometer: () => odometerBox.current?.focus(),
    focusItem: focusItemBox,
  });
  const openPicker = () => {
    if (CustomerPicker) setPickerOpen(true);
  };

  const clearBill = (focusStep = true) => {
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
    // The address no longer names the invoice, the job or the goods back.
    if (location.state !== null || location.search !== '') void navigate(location.pathname, { replace: true });
    if (focusStep) afterEvent(layout === 'service' && CustomerPicker ? openPicker : focusItemBox);
  };

  useAddressLoad(
    editId,
    (id) => Promise.all([api.invoiceDraft(id), api.getInvoice(id)]),
    ([stored, view], id) => {
      setCart(stored);
      setSplit(paymentModeOf(stored, view.invoice.creditPaisa, context.paymentTypes));
      setTendered(null);
      setCorrection({ id, number: view.invoice.invoiceNo });
    },
    (e) => setMessage(errorText(t, e)),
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
    (e) => setMessage(errorText(t, e)),
  );

  const addItem = (row: ProductRow, qtyMilli: number) => {
    const added = lineFromProduct(row, qtyMilli, buyback, vehicleType);
    setCart((c) => ({ ...c, lines: mergeLine(c.lines, added).lines }));
    setEscArmed(false);
    setBuyback(false);
  };

  const appendLine = (line: DraftLine) => {
    setCart((c) => ({ ...c, lines: [...c.lines, line] }));
    setEscArmed(false);
  };

  const print = (size?: InvoicePrintSize) => (view: InvoiceView) =>
    printer.invoice(view, size).catch((e: unknown) => setMessage(errorText(t, e)));

  /** What follows every stored bill: the banner, fresh lists, the print and a new bill. */
  const afterSaved = (view: InvoiceView, corrected: boolean) => {
    storedCart.current = cart;
    setLastSaved(view);
    setMessage(corrected ? t('pos.edited', { no: view.invoice.invoiceNo }) : null);
    setNonce((n) => n + 1);
    for (const key of AFTER_SAVE) void client.invalidateQueries({ queryKey: [key] });
    if (settings.autoPrint) void print()(view);
    clearBill(!corrected);
  };

  const store = async (): Promise<InvoiceView> => {
    if (!exchange) return api.saveInvoice(draft);
    const done = await api.exchange({ invoiceId: exchange.invoiceId, lines: exchange.lines, reason: exchange.reason, draft, settlement });
    printer.creditNote(done.creditNote).catch((e: unknown) => setMessage(errorText(t, e)));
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
    afterSaved(await api.editInvoice(correction.id, draft, reason), true);
  };

  const customerName = visitData?.customer.name;
  const hold = async () => {
    if (cart.lines.length === 0 || correction) return;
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

  const vehicleAdded = (customer: CustomerDetail) => {
    setAddingVehicle(false);
    void client.invalidateQueries({ queryKey: ['visitSummary', customer.id] });
    const known = new Set(visitData?.vehicles.map((v) => v.id));
    const added = customer.vehicles.find((v) => !known.has(v.id));
    if (added) patchCart({ vehicleId: added.id, odometerKm: null, intervalKm: null });
    steps.focusNext();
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
          <h1 className="me-auto text-2xl font-semibold" dir="auto">
            {correction
              ? t('pos.editing', { no: correction.number })
              : jobNo !== null
                ? t('pos.fromJob', { no: jobNo })
                : exchange
                  ? t('pos.exchangeFor', { no: exchange.invoiceNo })
                  : t('pos.title')}
          </h1>
          <Button size="sm" variant="outline" onClick={() => setHeldOpen(true)}>
            {t('pos.recall')}
          </Button>
          <Button size="sm" variant="outline" disabled={!hasLines || correction !== null} onClick={() => void hold()}>
            {t('pos.hold')}
          </Button>
          <Button size="sm" variant="outline" disabled={cart.customerId === null} onClick={() => void repeat()}>
            {t('pos.repeat')}
          </Button>
          <Button size="sm" variant="ghost" onClick={() => clearBill()}>
            {t('pos.clear')}
          </Button>
        </div>

        {lastSaved && (
          <LastSavedBanner view={lastSaved} pageSize={settings.pageSize} onPrint={(size) => void print(size)(lastSaved)} />
        )}
        {message && <Alert>{message}</Alert>}
        {escArmed && <Alert variant="destructive">{t('pos.escAgain')}</Alert>}

        <CustomerSection
          ref={odometerBox}
          cart={cart}
          visit={visitData}
          onPick={openPicker}
          onWalkin={chooseWalkin}
          onCart={patchCart}
          preview={preview}
          onAddVehicle={() => setAddingVehicle(true)}
          onOdometerDone={focusItemBox}
        />
        <ItemEntry
          ref={itemBox}
          layout={layout}
          onAdd={addItem}
          onAppend={appendLine}
          autoFocus={layout === 'retail' && editId === null}
          buyback={buyback}
          onBuyback={setBuyback}
          vehicle={chosenVehicle}
          labourStaffId={cart.serviceMen[0] ?? null}
          freeServices={context.freeServices}
        />
        <LinesTable
          lines={cart.lines}
          preview={preview}
          settings={settings}
          around={{ staff: activeStaff, vehicleType: chosenVehicle?.data.vehicleType, memberships: visitData ? visitData.memberships : null }}
          onLines={(lines) => setCart((c) => ({ ...c, lines }))}
        />
        <DetailsSection
          cart={cart}
          layout={layout}
          settings={settings}
          staff={activeStaff}
          additionalTextCaption={context.additionalTextCaption}
          onCart={patchCart}
        />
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
          exchange={exchange && { invoiceNo: exchange.invoiceNo, valuePaisa: exchange.valuePaisa, settlement, onSettlement: setSettlement }}
        />
        {failure !== null && failure !== undefined && <Alert variant="destructive">{errorText(t, failure)}</Alert>}
        <Button size="lg" data-testid="save-invoice" disabled={!hasLines || saving} onClick={() => void save()}>
          {t(correction ? 'pos.saveEdit' : 'pos.save')}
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
            steps.picked(customerId);
          }}
          onWalkin={() => {
            setPickerOpen(false);
            chooseWalkin();
            afterEvent(focusItemBox);
          }}
        />
      )}
      {addingVehicle && cart.customerId !== null && (
        <VehicleDialog
          customerId={cart.customerId}
          vehicle={null}
          onClose={() => setAddingVehicle(false)}
          onSaved={vehicleAdded}
        />
      )}
      {reasonOpen && correction && (
        <ReasonDialog
          title={t('pos.saveEditTitle', { no: correction.number })}
          confirmLabel={t('pos.saveEdit')}
          onConfirm={saveCorrection}
          onClose={() => setReasonOpen(false)}
        />
      )}
      {heldOpen && <HeldBillsDialog onClose={() => setHeldOpen(false)} onTaken={takeHeld} />}
    </div>
  );
}
