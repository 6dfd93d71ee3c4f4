// What the invoice layouts take from the invoice settings beyond the invoice itself. Built once
// per print by the document printing hook, so every layout reads the switches the same way.

import type { InvoiceSettings } from '../bridge/bindings.gen';

export interface InvoicePrintOptions {
  /** The caption printed before the invoice's additional text; null prints no additional text. */
  additionalCaption: string | null;
  /** Whether the customer's identity document number is printed. */
  showCnic: boolean;
}

/** The caption needs both the additional-text switch and its switch for invoices. */
export function invoicePrintOptions(settings: InvoiceSettings): InvoicePrintOptions {
  return {
    additionalCaption: settings.additionalTextEnabled && settings.additionalTextOnInvoice ? settings.additionalTextCaption : null,
    showCnic: settings.cnicOnInvoice,
  };
}
