import { useEffect, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useLocation, useNavigate, useSearchParams } from 'react-router-dom';

import { errorText } from '../../../bridge/result';
import { Alert } from '../../../ui/Alert';
import type { OrderStart } from './PurchaseForm';
import { PurchasesTab } from './PurchasesTab';
import { isReorderHandOver, orderStartOf } from './reorderStart';

/** The address of the purchases tab once a hand-over has been read. */
const purchasesTabPath = '/inventory?tab=purchases';

/**
 * The purchases tab of the inventory frame. Opened from the reorder list with `fromReorder=1` and
 * the items in the navigation state, it starts a new order with them.
 */
export function PurchasesFrameTab() {
  const { t } = useTranslation();
  const location = useLocation();
  const navigate = useNavigate();
  const [params] = useSearchParams();
  const [start, setStart] = useState<OrderStart | null>(null);
  const [startError, setStartError] = useState<unknown>(null);
  const handOver = params.get('fromReorder') === '1' && isReorderHandOver(location.state) ? location.state : null;

  useEffect(() => {
    if (!handOver) return;
    orderStartOf(handOver).then(setStart, setStartError);
    // The hand-over is read once: leaving it in the history would reopen the order on every visit.
    navigate(purchasesTabPath, { replace: true, state: null });
  }, [handOver, navigate]);

  return (
    <>
      {startError != null && <Alert variant="destructive">{errorText(t, startError)}</Alert>}
      <PurchasesTab start={start} onStarted={() => setStart(null)} />
    </>
  );
}
