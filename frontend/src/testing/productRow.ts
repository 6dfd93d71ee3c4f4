// Test support: a catalogue row of the ranked product search, overridden field by field.

import type { ProductRow } from '../bridge/bindings.gen';

export function productRow(over: Partial<ProductRow> = {}): ProductRow {
  return {
    id: 1,
    variantId: 11,
    kind: 'stock',
    name: 'Engine oil 4L',
    name2: '',
    code: 'A100',
    barcode: '8964000100011',
    categoryId: null,
    categoryName: null,
    brandName: null,
    unitCode: 'pc',
    isFractional: false,
    saleUnitId: null,
    salePricePaisa: null,
    retailPricePaisa: 450000,
    discountedPricePaisa: null,
    costPaisa: 400000,
    stockMilli: 12000,
    reorderPointMilli: 0,
    isActive: true,
    oilGrade: '',
    tyreSize: null,
    partNumber: null,
    rackLocation: '',
    variantLabel: '',
    ...over,
  };
}
