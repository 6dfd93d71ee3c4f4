import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useSearchParams } from 'react-router-dom';

import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { TabBar } from '../../ui/TabBar';
import { usePermission } from '../products/usePermission';
import { SuppliersTab } from '../suppliers/SuppliersTab';
import type { OrderStart } from './PurchaseForm';
import { PurchasesTab } from './PurchasesTab';
import { isReorderHandOver, orderStartOf } from './reorderStart';

type Tab = 'purchases' | 'suppliers';

/**
 * Purchases and suppliers. Opened from the reorder list with `?fromReorder=1` and the items in the
 * navigation state, it starts a new order with them.
 */
export function PurchasesScreen() {
  const { t } = useTranslation();
  const location = useLocation();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const canBuy = usePermission('canAddInventory');
  const [tab, setTab] = useState<Tab>(params.get('tab') === 'suppliers' || !canBuy ? 'suppliers' : 'purchases');
  const [start, setStart] = useState<OrderStart | null>(null);
  const [startError, setStartError] = useState<unknown>(null);
  const handOver = params.get('fromReorder') === '1' && isReorderHandOver(location.state) ? location.state : null;

  useEffect(() => {
    if (!handOver) return;
    orderStartOf(handOver).then(setStart, setStartError);
    // The hand-over is read once: leaving it in the history would reopen the order on every visit.
    navigate('/purchases', { replace: true, state: null });
  }, [handOver, navigate]);

  const tabs = [
    ...(canBuy ? [{ id: 'purchases', label: t('inventory.tabs.purchases') }] : []),
    { id: 'suppliers', label: t('inventory.tabs.suppliers') },
  ];

  return (
    <div className="flex flex-col gap-4 p-4">
      <h1 className="text-2xl font-semibold">{t('inventory.tabs.purchases')}</h1>
      <TabBar tabs={tabs} value={tab} onChange={(id) => setTab(id as Tab)} label={t('inventory.tabs.purchases')} />
      {startError != null && <Alert variant="destructive">{errorText(t, startError)}</Alert>}
      {tab === 'purchases' && canBuy ? (
        <PurchasesTab start={start} onStarted={() => setStart(null)} />
      ) : (
        <SuppliersTab />
      )}
    </div>
  );
}
