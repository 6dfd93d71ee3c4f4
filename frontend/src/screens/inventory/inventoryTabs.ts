// The tabs of the inventory frame (stock, its movements, purchases and suppliers) and when each is offered.

export const inventoryTabs = ['stock', 'purchases', 'reorder', 'expiry', 'serials', 'transfers', 'suppliers', 'warehouses'] as const;

export type InventoryTab = (typeof inventoryTabs)[number];

export interface TabGates {
  canAddInventory: boolean;
  modules: readonly string[];
}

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
