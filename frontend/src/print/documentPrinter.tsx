// Prints the shop's stored documents: each call reads the print settings (through the query
// cache), picks the layout and paper size they ask for and hands both to the print function.
// An invoice may be reprinted on another paper or as the service sticker; without a size it
// prints on the settings' paper, never as a sticker. Receipts are short: on a shop that prints
// invoices on the roll they go to the roll too, elsewhere on a sheet of their own size whatever
// the invoice paper is.

import type { QueryClient } from '@tanstack/react-query';
import type { ReactNode } from 'react';

import type { InvoiceView, PageSize, ReturnView } from '../bridge/bindings.gen';
import { CashReportPrint } from './CashReportPrint';
import { CreditNotePrint } from './CreditNotePrint';
import { DebitNotePrint } from './DebitNotePrint';
import { InvoicePrint } from './InvoicePrint';
import { invoicePrintOptions } from './invoicePrintOptions';
import { loadPrintSettings, type PrintSettings } from './loadPrintSettings';
import type { PaperSize } from './pageStyles';
import { PaymentReceiptPrint } from './PaymentReceiptPrint';
import type { Printout, PrintFunction } from './PrintContext';
import type { CashDay, PaymentReceipt, SupplierReturnView } from './receiptRecords';
import { ServiceStickerPrint } from './ServiceStickerPrint';
import { ThermalInvoicePrint } from './ThermalInvoicePrint';

/** The papers an invoice prints on: the invoice papers of the settings, or the service sticker. */
export type InvoicePrintSize = PageSize | 'sticker';

export interface DocumentPrinter {
  /** Prints on `size` when given (a reprint), else on the paper of the settings. */
  invoice(view: InvoiceView, size?: InvoicePrintSize): Promise<void>;
  creditNote(ret: ReturnView): Promise<void>;
  paymentReceipt(receipt: PaymentReceipt): Promise<void>;
  debitNote(ret: SupplierReturnView): Promise<void>;
  cashReport(day: CashDay): Promise<void>;
}

const receiptSize = (settings: PrintSettings['settings'], sheet: PaperSize): PaperSize => (settings.pageSize === 'thermal80' ? 'thermal80' : sheet);

function invoiceLayout(view: InvoiceView, size: InvoicePrintSize, { shop, settings }: PrintSettings): ReactNode {
  if (size === 'sticker') return <ServiceStickerPrint view={view} shop={shop} />;
  const options = invoicePrintOptions(settings);
  if (size === 'thermal80') return <ThermalInvoicePrint view={view} shop={shop} options={options} />;
  return <InvoicePrint view={view} shop={shop} size={size} options={options} />;
}

export function createDocumentPrinter(client: QueryClient, print: PrintFunction): DocumentPrinter {
  // The print takes its turn now, before the settings are read: a pick list pressed just after
  // would otherwise print first.
  const printWith = (layout: (loaded: PrintSettings) => Printout) => {
    const later: Promise<Printout> = loadPrintSettings(client).then(layout);
    return print(later);
  };
  return {
    invoice: (view, size) =>
      printWith((loaded) => {
        const paper = size ?? loaded.settings.pageSize;
        return [invoiceLayout(view, paper, loaded), paper];
      }),
    creditNote: (ret) =>
      printWith(({ shop, settings }) => [<CreditNotePrint ret={ret} shop={shop} thermal={settings.pageSize === 'thermal80'} />, settings.pageSize]),
    paymentReceipt: (receipt) =>
      printWith(({ shop, settings }) => [<PaymentReceiptPrint receipt={receipt} shop={shop} />, receiptSize(settings, 'a5')]),
    debitNote: (ret) => printWith(({ shop, settings }) => [<DebitNotePrint ret={ret} shop={shop} />, receiptSize(settings, 'a5')]),
    cashReport: (day) => printWith(({ shop, settings }) => [<CashReportPrint day={day} shop={shop} />, receiptSize(settings, 'a4')]),
  };
}
