// Test support: the product form's lookups (categories, brands, units, suppliers) and their rows.

import type { Brand, Category, ProductLookups, Unit } from '../bridge/bindings.gen';

export function categoryRecord(id: number, name: string, parentId: number | null = null): Category {
  return {
    id,
    parentId,
    code: '',
    name,
    name2: '',
    color: '',
    allowPurchase: true,
    commissionKind: 'inherit',
    commissionValue: 0,
    loyaltyPointsPer100Rupees: 0,
    sortOrder: 0,
    isActive: true,
    products: 0,
  };
}

export function brandRecord(id: number, name: string): Brand {
  return { id, name, isActive: true, products: 0 };
}

export function unitRecord(id: number, code: string, isFractional = false): Unit {
  return { id, code, name: code, isFractional };
}

export function productLookupsRecord(over: Partial<ProductLookups> = {}): ProductLookups {
  return { categories: [], brands: [], units: [], suppliers: [], ...over };
}
