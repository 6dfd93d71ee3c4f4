import { Navigate, useLocation, useSearchParams } from 'react-router-dom';

import { usePermission } from '../../app/usePermission';

/**
 * The old purchases address leads into the inventory frame: to its suppliers tab when asked for
 * or when the user may not buy, else to its purchases tab, keeping the reorder hand-over (the
 * `fromReorder` mark and the navigation state) on the way.
 */
export function PurchasesRedirect() {
  const location = useLocation();
  const [params] = useSearchParams();
  const canBuy = usePermission('canAddInventory');
  const tab = params.get('tab') === 'suppliers' || !canBuy ? 'suppliers' : 'purchases';
  const target = new URLSearchParams(params);
  target.set('tab', tab);
  return <Navigate to={`/inventory?${target.toString()}`} state={location.state} replace />;
}
