// The counter against a fake bridge whose preview prices like the native side would not: its
// figures are fixed, so a page that priced by itself would show other numbers.
import { fireEvent, screen, within } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { vi, type Mock } from 'vitest';

import { StatusContext } from '../../app/StatusContext';
import type { AppStatus, InvoiceDraft, InvoicePreview, InvoiceSettings, PosContext } from '../../bridge/bindings.gen';
import { PrintContext, type PrintFunction } from '../../print/PrintContext';
import { callsOf, installBridge, noPermissions, renderWithCache, statusRecord, type Handlers } from '../../testing/fakeBridge';
import { invoiceView } from '../../testing/invoiceView';
import { invoiceSettingsRecord, shopView } from '../../testing/printSettings';
import { productRow } from '../../testing/productRow';
import type { CustomerPickerComponent } from '../shared/CustomerPickerSlot';
import { CounterScreen } from './CounterScreen';

export const oil = productRow({ variantId: 11, name: 'Engine oil 4L', code: 'A100', barcode: '8964000100011', retailPricePaisa: 450000 });
export const filter = productRow({ id: 2, variantId: 22, name: 'Oil filter', code: 'F200', barcode: '8964000200022', retailPricePaisa: 90000 });

/** The native side's own figure: deliberately not quantity × price, so a page that priced itself would show. */
export const NATIVE_TOTAL = 777_700;

export function nativePreview(draft: InvoiceDraft): InvoicePreview {
  const rows = [oil, filter];
  return {
    lines: draft.lines.map((line) => {
      const row = rows.find((r) => r.variantId === line.variantId);
      return {
        description: row?.name ?? '?',
        name2: '',
        code: row?.code ?? '',
        unitCode: 'pc',
        isFractional: false,
        baseUnitCode: 'pc',
        baseQtyMilli: line.qtyMilli,
        units: [],
        unitPricePaisa: line.unitPricePaisa,
        stockMilli: 5000,
        serialized: false,
        batched: false,
        tyre: false,
      };
    }),
    totals: {
      lines: draft.lines.map(() => ({
        chargedPricePaisa: 1,
        grossPaisa: 1,
        itemizedDiscountPaisa: 0,
        lineDiscountPaisa: 0,
        lineTotalPaisa: 111_100,
        taxPaisa: 0,
      })),
      grossPaisa: NATIVE_TOTAL,
      itemizedDiscountPaisa: 0,
      lineDiscountPaisa: 0,
      subtotalPaisa: NATIVE_TOTAL,
      invoiceDiscountPaisa: 0,
      couponDiscountPaisa: 0,
      loyaltyDiscountPaisa: 0,
      serviceChargesPaisa: 0,
      serviceChargesTaxPaisa: 0,
      shippingPaisa: 0,
      taxablePaisa: NATIVE_TOTAL,
      taxPaisa: 0,
      taxInclusive: false,
      roundOffPaisa: 0,
      totalPaisa: NATIVE_TOTAL,
      userDiscountPaisa: 0,
    },
    payments: { paidPaisa: NATIVE_TOTAL, creditPaisa: 0, cashPaisa: NATIVE_TOTAL, changePaisa: 0 },
    previousBalancePaisa: 0,
    balanceAfterPaisa: 0,
    warnings: [],
    nextDueKm: null,
    expectedVisitDate: null,
    loyaltyPointsEarned: 0,
    loyaltyPointsAvailable: null,
    exchangeUsedPaisa: 0,
    exchangeLeftPaisa: 0,
  };
}

export function posContext(settings: Partial<InvoiceSettings> = {}): PosContext {
  return {
    today: '2026-10-09',
    settings: invoiceSettingsRecord({ autoPrint: true, pageSize: 'a5', priceEditMode: 'editable', ...settings }),
    additionalTextCaption: '',
    paymentTypes: [{ id: 1, code: 'cash', name: 'Cash', isCash: true, isSystem: true, isActive: true }],
    freeServices: [],
    staff: [],
    gstRateBp: 1800,
    permissions: noPermissions,
  };
}

export const saved = invoiceView({}, { id: 41, invoiceNo: 'INV-00041', totalPaisa: NATIVE_TOTAL, changePaisa: 0 });

export interface Counter {
  invoke: ReturnType<typeof installBridge>;
  print: Mock<PrintFunction>;
}

export interface MountOptions {
  handlers?: Handlers;
  settings?: Partial<InvoiceSettings>;
  status?: Partial<AppStatus>;
  context?: Partial<PosContext>;
  picker?: CustomerPickerComponent;
  /** The address the counter opens at, with its search and navigation state. */
  entry?: { pathname: string; search?: string; state?: unknown };
}

export function mountCounter({ handlers = {}, settings = {}, status = {}, context = {}, picker, entry }: MountOptions = {}): Counter {
  const invoke = installBridge({
    pos_context: () => ({ ...posContext(settings), ...context }),
    search_products: (args) => {
      const q = String((args.filter as { q: string }).q).toLowerCase();
      const rows = [oil, filter].filter((r) => r.barcode === q || r.code.toLowerCase() === q || r.name.toLowerCase().includes(q));
      return { rows, total: rows.length };
    },
    resolve_scale: () => null,
    preview_invoice: (args) => nativePreview(args.draft as InvoiceDraft),
    save_invoice: () => saved,
    hold_bill: () => [],
    list_held: () => [],
    shop_profile: () => shopView(),
    invoice_settings: () => invoiceSettingsRecord({ pageSize: 'a5' }),
    ...handlers,
  });
  const print = vi.fn<PrintFunction>(() => Promise.resolve());
  renderWithCache(
    <StatusContext.Provider value={statusRecord({ layout: 'retail', modules: [], ...status })}>
      <PrintContext.Provider value={print}>
        <MemoryRouter initialEntries={[entry ?? '/pos']}>
          <CounterScreen customerPicker={picker} />
        </MemoryRouter>
      </PrintContext.Provider>
    </StatusContext.Provider>,
  );
  return { invoke, print };
}

export async function scan(code: string) {
  const box = await screen.findByTestId('item-search');
  fireEvent.change(box, { target: { value: code } });
  fireEvent.keyDown(box, { key: 'Enter' });
}

export const lineCount = () => within(screen.getByTestId('pos-lines')).queryAllByRole('row').length - 1;
export const previewsOf = (invoke: Counter['invoke']) => () => callsOf(invoke, 'preview_invoice').map((a) => a.draft as InvoiceDraft);
