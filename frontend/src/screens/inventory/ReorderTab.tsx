import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { NativeSelect } from '../../ui/NativeSelect';
import { reorderHandOver, reorderOrderPath } from './purchases/reorderOrder';
import { ReorderTable } from './ReorderTable';
import { useReorderExport } from './useReorderExport';

/** Items at or below their reorder point, with what to order; exported for a supplier or turned into an order. */
export function ReorderTab() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const [supplierId, setSupplierId] = useState<number | null>(null);
  const lookups = useQuery(queries.productLookups());
  const list = useQuery({ ...queries.reorder(supplierId), staleTime: 0 });
  const exporter = useReorderExport(supplierId);
  const rows = list.data ?? [];

  const order = () => {
    const handOver = reorderHandOver(rows, supplierId);
    if (handOver) navigate(reorderOrderPath, { state: handOver });
  };

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-4">
        <div className="flex items-center gap-2">
          <label htmlFor="reorder-supplier">{t('purchases.supplier')}</label>
          <NativeSelect
            id="reorder-supplier"
            className="w-64"
            value={supplierId ?? ''}
            onChange={(e) => setSupplierId(e.target.value === '' ? null : Number(e.target.value))}
          >
            <option value="">{t('reorder.allSuppliers')}</option>
            {(lookups.data?.suppliers ?? []).map((s) => (
              <option key={s.id} value={s.id}>
                {s.name}
              </option>
            ))}
          </NativeSelect>
        </div>
        <Button variant="outline" disabled={rows.length === 0 || exporter.isPending} onClick={() => void exporter.run()}>
          {t('reorder.export')}
        </Button>
        <Button disabled={rows.length === 0} onClick={order}>
          {t(supplierId === null ? 'reorder.orderFirst' : 'reorder.order')}
        </Button>
      </div>
      {exporter.notice && (
        <Alert variant={exporter.notice.failed ? 'destructive' : 'default'} data-testid="reorder-notice">
          {exporter.notice.text}
        </Alert>
      )}
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      <ReorderTable rows={rows} />
      {rows.length === 0 && !list.isFetching && !list.isError && <p className="text-muted-foreground">{t('reorder.empty')}</p>}
    </div>
  );
}
