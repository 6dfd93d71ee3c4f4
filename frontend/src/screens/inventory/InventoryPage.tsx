import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router-dom';

import { useStatus } from '../../app/StatusContext';
import { usePermission } from '../../app/usePermission';
import { TabBar } from '../../ui/TabBar';
import { ExpiryTab } from './ExpiryTab';
import { offeredTabs, tabFromParam, type InventoryTab } from './inventoryTabs';
import { PurchasesFrameTab } from './purchases/PurchasesFrameTab';
import { ReorderTab } from './ReorderTab';
import { SerialsTab } from './SerialsTab';
import { StockTab } from './StockTab';
import { SuppliersTab } from './suppliers/SuppliersTab';
import { TransfersTab } from './TransfersTab';
import { WarehousesTab } from './WarehousesTab';

function TabContent({ tab }: { tab: InventoryTab }) {
  switch (tab) {
    case 'purchases':
      return <PurchasesFrameTab />;
    case 'suppliers':
      return <SuppliersTab />;
    case 'reorder':
      return <ReorderTab />;
    case 'expiry':
      return <ExpiryTab />;
    case 'serials':
      return <SerialsTab />;
    case 'transfers':
      return <TransfersTab />;
    case 'warehouses':
      return <WarehousesTab />;
    default:
      return <StockTab />;
  }
}

/**
 * Stock on hand, its movements, purchases and suppliers: one frame of tabs. The chosen tab is the
 * address's `?tab=`, replaced in place so that choosing tabs adds nothing to the history.
 */
export function InventoryPage() {
  const { t } = useTranslation();
  const modules = useStatus()?.modules ?? [];
  const canAddInventory = usePermission('canAddInventory');
  const [params, setParams] = useSearchParams();
  const tabs = offeredTabs({ canAddInventory, modules });
  const tab = tabFromParam(params.get('tab'), tabs);
  const choose = (id: string) => setParams({ tab: id }, { replace: true });

  return (
    <div className="flex flex-col gap-4 p-6">
      <h1 className="text-3xl font-semibold">{t('inventory.title')}</h1>
      <TabBar label={t('inventory.title')} value={tab} onChange={choose} tabs={tabs.map((id) => ({ id, label: t(`inventory.tabs.${id}`) }))} />
      <TabContent key={tab} tab={tab} />
    </div>
  );
}
