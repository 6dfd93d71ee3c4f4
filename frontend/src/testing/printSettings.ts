// Test support: the shop profile and invoice settings a printout is made with.

import type { InvoiceSettings, ShopProfileView } from '../bridge/bindings.gen';

export function shopView(over: Partial<ShopProfileView['profile']> = {}): ShopProfileView {
  return {
    profile: {
      shopName: 'Ali Autos',
      ownerName: 'Ali Raza',
      branchName: '',
      city: 'Lahore',
      address: '12 Ferozepur Road',
      phone: '0300-1234567',
      phone2: '',
      email: '',
      ntn: '',
      gstNumber: '',
      tagline: '',
      footerText: '',
      bankDetails: '',
      ...over,
    },
    logoDataUrl: null,
    idleLockMinutes: 10,
  };
}

export function invoiceSettingsRecord(over: Partial<InvoiceSettings> = {}): InvoiceSettings {
  return {
    pageSize: 'a4',
    invoicePrefix: 'INV',
    invoiceNumberFormat: '{PREFIX}-{SEQ:5}',
    gstInvoiceNumberFormat: 'GST-{SEQ:5}',
    gstRateBp: 1800,
    gstMode: 'exclusive',
    roundToRupee: false,
    priceEditMode: 'allow',
    itemizedDiscounts: false,
    productBasedDiscounts: false,
    salesPersonEnabled: false,
    cardFields: false,
    chequeFields: false,
    serviceChargesEnabled: false,
    shippingEnabled: false,
    shippingDefaultPaisa: 0,
    dockStations: 0,
    walkinDockMen: false,
    cnicOnInvoice: false,
    additionalTextEnabled: false,
    additionalTextCaption: 'Warranty',
    additionalTextOnInvoice: false,
    sellZeroStock: true,
    inventoryInlineEdit: false,
    autoPrint: true,
    defaultCreditLimitPaisa: null,
    ...over,
  };
}
