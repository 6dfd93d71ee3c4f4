// Test support for the product screens: a signed-in status with chosen modules and permissions,
// a print function that records what it was given, and the lookups the forms read.

import type { ReactElement } from 'react';
import { vi } from 'vitest';

import type { Module, Permissions, ProductLookups } from '../../bridge/bindings.gen';
import { StatusContext } from '../../app/StatusContext';
import { PrintContext } from '../../print/PrintContext';
import { noPermissions, renderWithCache, statusRecord } from '../../testing/fakeBridge';

export const allPermissions: Permissions = Object.fromEntries(
  Object.entries(noPermissions).map(([k, v]) => [k, typeof v === 'boolean' ? true : v]),
) as unknown as Permissions;

export interface ShopOptions {
  modules?: Module[];
  permissions?: Permissions;
  productFields?: string[];
  industry?: string;
}

/** Renders inside a shop with these modules and rights; `printed` records every print. */
export function renderInShop(
  ui: ReactElement,
  { modules = [], permissions = allPermissions, productFields = [], industry = 'general_store' }: ShopOptions = {},
) {
  const print = vi.fn(async () => undefined);
  const status = statusRecord({ modules, permissions, productFields, industry });
  const rendered = renderWithCache(
    <StatusContext.Provider value={status}>
      <PrintContext.Provider value={print}>{ui}</PrintContext.Provider>
    </StatusContext.Provider>,
  );
  return { ...rendered, print };
}

export const lookups: ProductLookups = {
  categories: [
    {
      id: 1,
      parentId: null,
      code: '',
      name: 'Oils',
      name2: '',
      color: '#1F2A66',
      allowPurchase: false,
      commissionKind: 'none',
      commissionValue: 0,
      loyaltyPointsPer100Rupees: 1,
      sortOrder: 0,
      isActive: true,
      products: 2,
    },
  ],
  brands: [{ id: 1, name: 'Shell', isActive: true, products: 1 }],
  units: [
    { id: 1, code: 'pc', name: 'Piece', isFractional: false },
    { id: 2, code: 'ctn', name: 'Carton', isFractional: false },
    { id: 3, code: 'dz', name: 'Dozen', isFractional: false },
  ],
  suppliers: [{ id: 4, name: 'Lahore Traders' }],
};
