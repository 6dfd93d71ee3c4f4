// The tabs of the inventory screen and when each is offered.

export const inventoryTabs = ['stock', 'purchases', 'reorder', 'expiry', 'serials', 'transfers', 'suppliers', 'warehouses'] as const;

export type InventoryTab = (typeof inventoryTabs)[number];

export interface TabGates {
  canAddInventory: boolean;
  modules: readonly string[];
}

/** Purchases and suppliers live on the purchases screen: their tabs lead there. */
export const tabRoutes: Partial<Record<InventoryTab, string>> = {
  purchases: '/purchases',
  suppliers: '/purchases?tab=suppliers',
};

function offered(tab: InventoryTab, gates: TabGates): boolean {
  switch (tab) {
    case 'purchases':
    case 'reorder':
    case 'transfers':
      return gates.canAddInventory;
    case 'expiry':
      return gates.modules.includes('batches_expiry');
    case 'serials':
      return gates.modules.includes('serials');
    default:
      return true;
  }
}

/** The offered tabs in display order. */
export function offeredTabs(gates: TabGates): InventoryTab[] {
  return inventoryTabs.filter((tab) => offered(tab, gates));
}

/** The tab the address names when it is offered, else the stock tab. */
export function tabFromParam(param: string | null, offeredList: readonly InventoryTab[]): InventoryTab {
  return offeredList.find((tab) => tab === param) ?? 'stock';
}
