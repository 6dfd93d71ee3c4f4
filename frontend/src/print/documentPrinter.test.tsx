// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { isValidElement, type ReactNode } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import '../i18n/i18n';
import type { InvoiceSettings, PageSize } from '../bridge/bindings.gen';
import { CommandError } from '../bridge/CommandError';
import { createQueryClient } from '../bridge/queryClient';
import { queryKeys } from '../bridge/queryKeys';
import { callsOf, installBridge, refusal } from '../testing/fakeBridge';
import { invoiceView, returnView } from '../testing/invoiceView';
import { invoiceSettingsRecord, shopView } from '../testing/printSettings';
import { cashDayRecord } from '../testing/cashDay';
import { printoutOf } from './printTestKit';
import { CreditNotePrint } from './CreditNotePrint';
import { createDocumentPrinter, type DocumentPrinter, type InvoicePrintSize } from './documentPrinter';
import { InvoicePrint } from './InvoicePrint';
import { invoicePrintOptions } from './invoicePrintOptions';
import type { PaperSize } from './pageStyles';
import type { PrintFunction } from './PrintContext';
import type { CashDay, PaymentReceipt, SupplierReturnView } from './receiptRecords';
import { ServiceStickerPrint } from './ServiceStickerPrint';
import { ThermalInvoicePrint } from './ThermalInvoicePrint';

const receipt: PaymentReceipt = {
  id: 42,
  kind: 'receipt',
  businessDate: '2026-10-09',
  createdAt: '2026-10-09T08:15:00.000Z',
  customerName: 'Bilal Ahmed',
  customerPhone: '',
  amountPaisa: 250000,
  paymentType: 'Cash',
  reference: '',
  note: '',
  balanceAfterPaisa: 0,
  receivedBy: 'Imran Khan',
};

const supplierReturn: SupplierReturnView = {
  id: 7,
  returnNo: 'DN-2610-00007',
  supplier: 'Shell Lubricants',
  businessDate: '2026-10-09',
  totalPaisa: 0,
  reason: 'Leaking cans',
  items: [],
};

const cashDay: CashDay = cashDayRecord();

type Printed = { content: ReactNode; size: PaperSize };

let settings: InvoiceSettings;
let invoke: ReturnType<typeof installBridge>;
let printed: Printed[];
const print = vi.fn<PrintFunction>(async (...call) => {
  const [content, size] = await printoutOf(call);
  printed.push({ content, size });
});

function printer(): DocumentPrinter {
  return createDocumentPrinter(createQueryClient(), print);
}

/** The test id of what was printed last, and its paper. */
function lastPrint(): [string | null, PaperSize] {
  const { content, size } = printed[printed.length - 1];
  const { container } = render(<>{content}</>);
  const testId = container.firstElementChild?.getAttribute('data-testid') ?? null;
  cleanup();
  return [testId, size];
}

beforeEach(() => {
  printed = [];
  print.mockClear();
  settings = invoiceSettingsRecord();
  invoke = installBridge({ shop_profile: () => shopView(), invoice_settings: () => settings });
});

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

/** The layout component printed last and the props it was given. */
function lastLayout(): { type: unknown; props: Record<string, unknown> } {
  const { content } = printed[printed.length - 1];
  if (!isValidElement<Record<string, unknown>>(content)) throw new Error('no layout printed');
  return { type: content.type, props: content.props };
}

describe('createDocumentPrinter: invoices and credit notes', () => {
  // legend: invoice paper of the settings, size asked for, layout, paper it prints on
  it.each<[PageSize, InvoicePrintSize | undefined, unknown, PaperSize]>([
    ['a4', undefined, InvoicePrint, 'a4'],
    ['a5', undefined, InvoicePrint, 'a5'],
    ['a6', undefined, InvoicePrint, 'a6'],
    ['thermal80', undefined, ThermalInvoicePrint, 'thermal80'],
    // a reprint in another size
    ['thermal80', 'a4', InvoicePrint, 'a4'],
    ['a4', 'thermal80', ThermalInvoicePrint, 'thermal80'],
    ['a5', 'a6', InvoicePrint, 'a6'],
    // the sticker only when asked for, whatever the settings name
    ['a4', 'sticker', ServiceStickerPrint, 'sticker'],
    ['thermal80', 'sticker', ServiceStickerPrint, 'sticker'],
  ])('settings %s, asked %s: prints %o on %s', async (pageSize, asked, layout, size) => {
    settings = invoiceSettingsRecord({ pageSize });
    const view = invoiceView();
    await printer().invoice(view, asked);
    const printedLayout = lastLayout();
    expect(printedLayout.type).toBe(layout);
    expect(printedLayout.props.view).toBe(view);
    if (layout === InvoicePrint) expect(printedLayout.props.size).toBe(size);
    expect(lastPrint()).toEqual([layout === ServiceStickerPrint ? 'service-sticker' : 'invoice-print', size]);
  });

  it('hands the invoice layouts the options of the settings', async () => {
    settings = invoiceSettingsRecord({
      pageSize: 'a5',
      additionalTextEnabled: true,
      additionalTextOnInvoice: true,
      additionalTextCaption: 'Warranty',
      cnicOnInvoice: true,
    });
    await printer().invoice(invoiceView());
    expect(lastLayout().props.options).toEqual({ additionalCaption: 'Warranty', showCnic: true });
  });

  // legend: invoice paper of the settings, table form, paper
  it.each<[PageSize, boolean, PaperSize]>([
    ['a4', false, 'a4'],
    ['a6', false, 'a6'],
    ['thermal80', true, 'thermal80'],
  ])('a credit note with settings %s prints thermal=%s on %s', async (pageSize, thermal, size) => {
    settings = invoiceSettingsRecord({ pageSize });
    await printer().creditNote(returnView());
    expect(lastLayout()).toMatchObject({ type: CreditNotePrint, props: { thermal } });
    expect(lastPrint()).toEqual(['credit-note-print', size]);
  });
});

describe('invoicePrintOptions', () => {
  // legend: additional text on, on the invoice, caption printed
  it.each([
    [true, true, 'Warranty'],
    [true, false, null],
    [false, true, null],
    [false, false, null],
  ])('additional text %s, on invoice %s: caption %j', (enabled, onInvoice, caption) => {
    const options = invoicePrintOptions(
      invoiceSettingsRecord({ additionalTextEnabled: enabled, additionalTextOnInvoice: onInvoice, cnicOnInvoice: false }),
    );
    expect(options).toEqual({ additionalCaption: caption, showCnic: false });
  });
});

describe('createDocumentPrinter: receipts', () => {
  // legend: invoice paper of the settings, document, layout printed, paper it prints on
  it.each<[PageSize, 'paymentReceipt' | 'debitNote' | 'cashReport', string, PaperSize]>([
    ['a4', 'paymentReceipt', 'payment-receipt-print', 'a5'],
    ['a6', 'paymentReceipt', 'payment-receipt-print', 'a5'],
    ['thermal80', 'paymentReceipt', 'payment-receipt-print', 'thermal80'],
    ['a4', 'debitNote', 'debit-note-print', 'a5'],
    ['a5', 'debitNote', 'debit-note-print', 'a5'],
    ['thermal80', 'debitNote', 'debit-note-print', 'thermal80'],
    ['a4', 'cashReport', 'cash-report-print', 'a4'],
    ['a6', 'cashReport', 'cash-report-print', 'a4'],
    ['thermal80', 'cashReport', 'cash-report-print', 'thermal80'],
  ])('settings %s: %s prints %s on %s', async (pageSize, document, testId, size) => {
    settings = invoiceSettingsRecord({ pageSize });
    const p = printer();
    if (document === 'paymentReceipt') await p.paymentReceipt(receipt);
    if (document === 'debitNote') await p.debitNote(supplierReturn);
    if (document === 'cashReport') await p.cashReport(cashDay);
    expect(print).toHaveBeenCalledTimes(1);
    expect(lastPrint()).toEqual([testId, size]);
  });
});

describe('createDocumentPrinter: print settings', () => {
  it('reads the settings once for prints within a minute of each other', async () => {
    const p = printer();
    await p.paymentReceipt(receipt);
    await p.cashReport(cashDay);
    expect(callsOf(invoke, 'shop_profile')).toHaveLength(1);
    expect(callsOf(invoke, 'invoice_settings')).toHaveLength(1);
  });

  // legend: age of the cached copies in ms, whether they are read again
  it.each([
    [59_000, false],
    [61_000, true],
  ])('a cached copy %i ms old is fetched again: %s', async (age, fetched) => {
    const client = createQueryClient();
    client.setQueryData(queryKeys.shopProfile, shopView(), { updatedAt: Date.now() - age });
    client.setQueryData(queryKeys.invoiceSettings, invoiceSettingsRecord({ pageSize: 'thermal80' }), {
      updatedAt: Date.now() - age,
    });
    settings = invoiceSettingsRecord({ pageSize: 'a4' });
    await createDocumentPrinter(client, print).paymentReceipt(receipt);
    expect(callsOf(invoke, 'invoice_settings')).toHaveLength(fetched ? 1 : 0);
    expect(lastPrint()[1]).toBe(fetched ? 'a5' : 'thermal80');
  });

  it('rejects with the loading failure and prints nothing', async () => {
    installBridge({
      shop_profile: () => shopView(),
      invoice_settings: () => {
        throw refusal('forbidden', 'errors.forbidden');
      },
    });
    const failure = await printer()
      .debitNote(supplierReturn)
      .catch((e: unknown) => e);
    expect(failure).toBeInstanceOf(CommandError);
    expect(failure).toMatchObject({ code: 'forbidden' });
    expect(printed).toEqual([]);
  });

  it('rejects with the failure of the print itself', async () => {
    const failing = vi.fn(() => Promise.reject(new CommandError('internal', 'errors.internal')));
    const failure = await createDocumentPrinter(createQueryClient(), failing)
      .cashReport(cashDay)
      .catch((e: unknown) => e);
    expect(failure).toMatchObject({ code: 'internal' });
  });
});
