// The product record `save_product` takes, for the tests that stock a shop through the bridge.

/** A stock product with every field at its empty value but those given. */
export function stockProduct(fields) {
  return {
    kind: 'stock', name: '', name2: '', code: '', barcode: '', brandId: null, categoryId: null, details: '', unitId: null,
    retailPricePaisa: 0, discountedPricePaisa: null, costPaisa: 0, reorderPointMilli: 0, autoReorder: false,
    preferredSupplierId: null, reminderDays: null, reminderKm: null, commissionKind: 'none', commissionValue: 0,
    parentProductId: null, isSerialized: false, hasBatches: false, warrantyMonths: 0, rackLocation: '', oilGrade: '',
    isActive: true, attributes: [], tyre: null, partNumbers: [], fitments: [], packagePrices: [],
    ...fields,
  };
}
