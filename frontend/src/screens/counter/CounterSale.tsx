import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule, useStatus } from '../../app/StatusContext';
import type { CustomerDetail, DraftLine, PosContext } from '../../bridge/bindings.gen';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { ReasonDialog } from '../../ui/ReasonDialog';
import type { CustomerPickerComponent } from '../shared/CustomerPickerSlot';
import { VehicleDialog } from '../shared/customers/VehicleDialog';
import { isLabourLine } from './cart';
import { CustomerSection } from './CustomerSection';
import { DetailsSection } from './DetailsSection';
import { HeldBillsDialog } from './HeldBillsDialog';
import { ItemEntry } from './ItemEntry';
import { LastSavedBanner } from './LastSavedBanner';
import { LinesTable } from './LinesTable';
import { TotalsColumn } from './TotalsColumn';
import { useCounterDraft } from './useCounterDraft';
import { useCounterKeys } from './useCounterKeys';
import { useCounterPricing } from './useCounterPricing';
import { useCounterRecall } from './useCounterRecall';
import { useCounterSave } from './useCounterSave';
import { useCustomerSteps } from './useCustomerSteps';

export interface CounterSaleProps {
  context: PosContext;
  /** The customer search dialog; without it the bill stays a walk-in sale. */
  customerPicker?: CustomerPickerComponent;
}

// After the event, so that a dialog that just closed has handed the focus back to its opener first.
// Dropped when a dialog has opened meanwhile (F2 straight after Clear on a busy machine): the focus
// is that dialog's, and taking it away would have the dialog give it back with its text selected,
// for the next letter typed to replace.
const afterEvent = (step: () => void) =>
  window.setTimeout(() => {
    if (!document.querySelector('[role="dialog"]')) step();
  }, 0);

/**
 * One sale at the counter: items in, lines edited in place, priced by the native preview after
 * each pause, paid and saved once, printed, then a fresh bill with the focus back where the next
 * sale starts. Bills can be put on hold and taken back. The same screen corrects a stored invoice
 * ("?edit="), bills a job card ("?job=") and makes the new bill of an exchange (navigation state).
 * The bill, its pricing, its saving and the held bills each live in a hook of their own; this
 * component moves the focus between the sections and draws them.
 *
 * The item box is where a scan must land: it takes the focus as the counter opens, and every
 * dialog over the counter is opened from it, so that closing the dialog in any way gives the
 * focus back to it.
 */
export function CounterSale({ context, customerPicker: CustomerPicker }: CounterSaleProps) {
  const { t } = useTranslation();
  const layout = useStatus()?.layout ?? 'retail';
  const vehiclesOn = useModule('vehicles');
  const { settings } = context;
  const [message, setMessage] = useState<string | null>(null);
  const [pickerOpen, setPickerOpen] = useState(false);
  const [heldOpen, setHeldOpen] = useState(false);
  const [addingVehicle, setAddingVehicle] = useState(false);
  const itemBox = useRef<HTMLInputElement>(null);
  const paymentBox = useRef<HTMLInputElement>(null);
  const odometerBox = useRef<HTMLInputElement>(null);
  const linesBox = useRef<HTMLDivElement>(null);
  const sayError = (e: unknown) => setMessage(errorText(t, e));

  const bill = useCounterDraft({ layout, settings, paymentTypes: context.paymentTypes, onLoadFailed: sayError });
  const { cart, correction, exchange } = bill;
  const pricing = useCounterPricing(bill);
  const { visit, chosenVehicle, preview } = pricing;
  const activeStaff = context.staff.filter((s) => s.data.isActive);

  const focusItemBox = () => itemBox.current?.focus();
  // The focus is still where the counter left it: nowhere, or in the item box.
  const focusUntouched = () => {
    const active = document.activeElement;
    return active === null || active === document.body || active === itemBox.current;
  };
  const overItemBox = (open: () => void) => {
    focusItemBox();
    open();
  };
  useEffect(focusItemBox, []);

  const steps = useCustomerSteps({
    layout,
    vehiclesOn,
    cart,
    visit,
    onCart: bill.patchCart,
    focusOdometer: () => odometerBox.current?.focus(),
    focusItem: focusItemBox,
    focusUntouched,
  });
  const openPicker = () => {
    if (CustomerPicker) overItemBox(() => setPickerOpen(true));
  };
  const save = () => {
    // A correction asks for its reason in a dialog first.
    if (correction) focusItemBox();
    void saver.save();
  };

  const clearBill = (focusStep = true) => {
    bill.clear();
    if (focusStep) afterEvent(layout === 'service' && CustomerPicker ? openPicker : focusItemBox);
  };

  const saver = useCounterSave({ bill, draft: pricing.draft, settings, reprice: pricing.reprice, clearBill, say: setMessage, sayError });
  const recall = useCounterRecall({
    bill,
    layout,
    settings,
    customerName: visit?.customer.name,
    vehicleType: pricing.vehicleType,
    clearBill,
    say: setMessage,
  });
  const { lastSaved } = saver;

  const vehicleAdded = (customer: CustomerDetail) => {
    setAddingVehicle(false);
    const known = new Set(visit?.vehicles.map((v) => v.id));
    const added = customer.vehicles.find((v) => !known.has(v.id));
    if (added) bill.patchCart({ vehicleId: added.id, odometerKm: null, intervalKm: null });
    steps.focusNext();
  };

  // A labour line is typed at once: what was done goes into its row, the last one.
  const appendLine = (line: DraftLine) => {
    bill.appendLine(line);
    if (isLabourLine(line)) afterEvent(() => linesBox.current?.querySelector<HTMLInputElement>('tbody tr:last-child input')?.focus());
  };

  const chooseWalkin = () =>
    bill.patchCart({ customerId: null, vehicleId: null, odometerKm: null, intervalKm: null, collectPreviousPaisa: 0, gstInvoice: false });

  useCounterKeys({
    pickCustomer: openPicker,
    focusItem: focusItemBox,
    focusPayment: () => {
      paymentBox.current?.focus();
      paymentBox.current?.select();
    },
    hold: () => void recall.hold(),
    repeat: () => void recall.repeat(),
    save,
    reprint: () => {
      if (lastSaved) saver.print(lastSaved);
      else setMessage(t('pos.nothingToReprint'));
    },
    escape: () => {
      if (cart.lines.length === 0 && cart.customerId === null) return;
      if (bill.escArmed) clearBill();
      else bill.armEscape();
    },
  });

  const failure = saver.saveError ?? pricing.previewError;
  const hasLines = cart.lines.length > 0;

  return (
    <div className="mx-auto grid w-full max-w-[96rem] gap-4 p-4 lg:grid-cols-[minmax(0,1fr)_24rem]">
      <div className="grid content-start gap-4">
        <div className="flex flex-wrap items-center gap-2">
          <h1 className="me-auto text-2xl font-semibold" dir="auto">
            {correction
              ? t('pos.editing', { no: correction.number })
              : bill.jobNo !== null
                ? t('pos.fromJob', { no: bill.jobNo })
                : exchange
                  ? t('pos.exchangeFor', { no: exchange.invoiceNo })
                  : t('pos.title')}
          </h1>
          <Button size="sm" variant="outline" onClick={() => overItemBox(() => setHeldOpen(true))}>
            {t('pos.recall')}
          </Button>
          <Button size="sm" variant="outline" disabled={!hasLines || correction !== null} onClick={() => void recall.hold()}>
            {t('pos.hold')}
          </Button>
          <Button size="sm" variant="outline" disabled={cart.customerId === null} onClick={() => void recall.repeat()}>
            {t('pos.repeat')}
          </Button>
          <Button size="sm" variant="ghost" onClick={() => clearBill()}>
            {t('pos.clear')}
          </Button>
        </div>

        {lastSaved && (
          <LastSavedBanner
            view={lastSaved}
            paidDifferencePaisa={saver.paidDifferencePaisa}
            storeCreditPaisa={saver.storeCreditPaisa}
            pageSize={settings.pageSize}
            onPrint={(size) => saver.print(lastSaved, size)}
          />
        )}
        {message && <Alert>{message}</Alert>}
        {bill.escArmed && <Alert variant="destructive">{t('pos.escAgain')}</Alert>}

        <CustomerSection
          ref={odometerBox}
          cart={cart}
          visit={visit}
          onPick={openPicker}
          onWalkin={chooseWalkin}
          onCart={bill.patchCart}
          preview={preview}
          onAddVehicle={() => overItemBox(() => setAddingVehicle(true))}
          onOdometerDone={focusItemBox}
        />
        <ItemEntry
          ref={itemBox}
          layout={layout}
          onAdd={(row, qtyMilli) => bill.addItem(row, qtyMilli, pricing.vehicleType)}
          onAppend={appendLine}
          buyback={bill.buyback}
          onBuyback={bill.setBuyback}
          vehicle={chosenVehicle}
          labourStaffId={cart.serviceMen[0] ?? null}
          freeServices={context.freeServices}
        />
        <div ref={linesBox}>
          <LinesTable
            lines={cart.lines}
            preview={preview}
            settings={settings}
            around={{ staff: activeStaff, vehicleType: chosenVehicle?.data.vehicleType, memberships: visit ? visit.memberships : null }}
            onLines={bill.setLines}
            onEmptied={focusItemBox}
          />
        </div>
        <DetailsSection
          cart={cart}
          layout={layout}
          settings={settings}
          staff={activeStaff}
          additionalTextCaption={context.additionalTextCaption}
          onCart={bill.patchCart}
        />
      </div>

      <aside className="grid content-start gap-3">
        <TotalsColumn
          ref={paymentBox}
          cart={cart}
          onCart={bill.patchCart}
          preview={preview}
          previewLoading={pricing.previewLoading}
          settings={settings}
          gstRateBp={context.gstRateBp}
          paymentTypes={context.paymentTypes}
          today={context.today}
          customerBalancePaisa={visit ? visit.customer.balancePaisa : null}
          couponText={bill.couponText}
          onCouponText={bill.setCouponText}
          split={bill.split}
          onSplit={bill.setSplit}
          tendered={bill.tendered}
          onTendered={bill.setTendered}
          exchange={
            exchange && {
              invoiceNo: exchange.invoiceNo,
              valuePaisa: exchange.valuePaisa,
              settlement: bill.settlement,
              onSettlement: bill.setSettlement,
            }
          }
        />
        {failure !== null && failure !== undefined && <Alert variant="destructive">{errorText(t, failure)}</Alert>}
        <Button size="lg" data-testid="save-invoice" disabled={!hasLines || saver.saving} onClick={save}>
          {t(correction ? 'pos.saveEdit' : 'pos.save')}
          <kbd className="rounded border border-primary-foreground/40 px-1 text-xs">Ctrl+Enter</kbd>
        </Button>
        <p className="text-muted-foreground">{t('pos.shortcuts')}</p>
      </aside>

      {pickerOpen && CustomerPicker && (
        <CustomerPicker
          onClose={() => setPickerOpen(false)}
          onPick={(customerId, vehicleId) => {
            setPickerOpen(false);
            bill.patchCart({ customerId, vehicleId, odometerKm: null, intervalKm: null, collectPreviousPaisa: 0 });
            steps.picked(customerId);
          }}
          onWalkin={() => {
            setPickerOpen(false);
            chooseWalkin();
          }}
        />
      )}
      {addingVehicle && cart.customerId !== null && (
        <VehicleDialog customerId={cart.customerId} vehicle={null} onClose={() => setAddingVehicle(false)} onSaved={vehicleAdded} />
      )}
      {saver.reasonOpen && correction && (
        <ReasonDialog
          title={t('pos.saveEditTitle', { no: correction.number })}
          confirmLabel={t('pos.saveEdit')}
          onConfirm={saver.saveCorrection}
          onClose={saver.closeReason}
        />
      )}
      {heldOpen && <HeldBillsDialog onClose={() => setHeldOpen(false)} onTaken={recall.takeHeld} />}
    </div>
  );
}
