// Test support: purchase lines and views as the form and the native side hold them.

import type { PoItemView, PoView, ProductDetail } from '../../../bridge/bindings.gen';
import { emptyProduct } from '../../products/productForm';
import type { PurchaseLine } from './purchaseLine';

export function purchaseLine(over: Partial<PurchaseLine> = {}): PurchaseLine {
  return {
    variantId: 11,
    name: 'Engine oil 4L',
    baseUnit: 'pc',
    units: [{ unitId: null, code: 'pc', factorMilli: 1000, isFractional: false }],
    unitId: null,
    qty: '1',
    pricePaisa: 10_000,
    retailPaisa: 15_000,
    discountedPaisa: null,
    updatePrices: false,
    batchNo: '',
    expiryDate: '',
    serials: '',
    hasBatches: false,
    isSerialized: false,
    ...over,
  };
}

export function poItem(over: Partial<PoItemView> = {}): PoItemView {
  return {
    id: 1,
    lineNo: 1,
    variantId: 11,
    productId: 1,
    name: 'Engine oil 4L',
    code: 'A100',
    unitId: null,
    unitCode: null,
    baseUnitCode: 'pc',
    factorMilli: 1000,
    qtyOrderedMilli: 10_000,
    qtyReceivedMilli: 0,
    pricePaisa: 10_000,
    retailPricePaisa: null,
    discountedPricePaisa: null,
    oldCostPaisa: null,
    oldRetailPaisa: null,
    updatePrices: false,
    batchNo: '',
    mfgDate: null,
    expiryDate: null,
    hasBatches: false,
    isSerialized: false,
    lineTotalPaisa: 100_000,
    serials: [],
    ...over,
  };
}

export function poView(over: Partial<PoView> = {}): PoView {
  return {
    id: 7,
    poNo: 'PO-0007',
    status: 'ordered',
    supplierId: 2,
    supplierName: 'Karachi Lubes',
    warehouseId: 1,
    warehouseName: 'Main',
    supplierInvoiceNo: '',
    orderDate: '2026-12-01',
    receivedDate: null,
    subtotalPaisa: 100_000,
    discountPaisa: 0,
    otherChargesPaisa: 0,
    totalPaisa: 100_000,
    payablePaisa: 0,
    paidPaisa: 0,
    notes: '',
    billImageDataUrl: null,
    items: [poItem()],
    payments: [],
    createdByName: 'Imran Khan',
    deletedAt: null,
    deleteReason: null,
    ...over,
  };
}

export function productDetail(data: Partial<ProductDetail['data']> = {}): ProductDetail {
  return {
    id: 1,
    variantId: 11,
    data: { ...emptyProduct(), name: 'Engine oil 4L', code: 'A100', costPaisa: 400_000, retailPricePaisa: 450_000, ...data },
    imageDataUrl: null,
    stockMilli: 0,
    createdAt: '2026-10-01T08:00:00.000Z',
    updatedAt: '2026-10-01T08:00:00.000Z',
  };
}
