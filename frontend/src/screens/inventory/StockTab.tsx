import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../app/StatusContext';
import { usePermission } from '../../app/usePermission';
import type { StockFilter, StockRow } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatMoney } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { CheckRow } from '../../ui/CheckRow';
import { NativeSelect } from '../../ui/NativeSelect';
import { SearchInput } from '../../ui/SearchInput';
import { useDebounced } from '../../ui/useDebounced';
import { AdjustStockDialog } from './AdjustStockDialog';
import { OpenPackDialog } from './OpenPackDialog';
import { StockHistoryDialog } from './StockHistoryDialog';
import { StockTable, type StockAction } from './StockTable';

const PAGE = 100;

type OpenDialog = { action: StockAction; row: StockRow } | null;

/** The stock list with its search, warehouse and low-stock filters, and the adjust, history and open-pack dialogs. */
export function StockTab() {
  const { t } = useTranslation();
  const canAddInventory = usePermission('canAddInventory');
  const warehousesOn = useModule('warehouses');
  const [text, setText] = useState('');
  const [warehouseId, setWarehouseId] = useState<number | null>(null);
  const [lowStock, setLowStock] = useState(false);
  const [negative, setNegative] = useState(false);
  const [limit, setLimit] = useState(PAGE);
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const q = useDebounced(text, 200);

  const filter: StockFilter = { q, warehouseId, lowStock, negative, limit, offset: 0 };
  const list = useQuery({ ...queries.stock(filter), placeholderData: keepPreviousData });
  const warehouses = useQuery({ ...queries.warehouses(), enabled: warehousesOn });
  const warehouseList = warehousesOn ? (warehouses.data ?? []) : [];

  const rows = list.data?.rows ?? [];
  const total = list.data?.total ?? 0;
  const shownValue = rows.reduce((sum, row) => sum + row.valuePaisa, 0);

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-4">
        <SearchInput
          autoFocus
          className="w-96"
          placeholder={t('stock.search')}
          value={text}
          onChange={(typed) => {
            setText(typed);
            setLimit(PAGE);
          }}
        />
        {warehouseList.length > 1 && (
          <div className="flex items-center gap-2">
            <label htmlFor="stock-warehouse">{t('stock.warehouse')}</label>
            <NativeSelect
              id="stock-warehouse"
              className="w-48"
              value={warehouseId ?? ''}
              onChange={(e) => setWarehouseId(e.target.value === '' ? null : Number(e.target.value))}
            >
              <option value="">{t('stock.allWarehouses')}</option>
              {warehouseList.map((w) => (
                <option key={w.id} value={w.id}>
                  {w.name}
                </option>
              ))}
            </NativeSelect>
          </div>
        )}
        <CheckRow id="stock-low" label={t('products.lowStock')} checked={lowStock} onChange={setLowStock} />
        <CheckRow id="stock-negative" label={t('stock.negative')} checked={negative} onChange={setNegative} />
      </div>
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      <StockTable rows={rows} canAddInventory={canAddInventory} onAction={(action, row) => setDialog({ action, row })} />
      {rows.length === 0 && !list.isFetching && <p className="text-muted-foreground">{t('common.noResults')}</p>}
      {total > 0 && (
        <div className="flex flex-wrap items-center gap-4 text-sm text-muted-foreground">
          <span data-testid="stock-showing">{t('common.showing', { shown: rows.length, total })}</span>
          {canAddInventory && (
            <span data-testid="stock-value" className="font-medium text-foreground">
              {t('stock.valueShown', { amount: formatMoney(shownValue) })}
            </span>
          )}
          {rows.length < total && (
            <Button variant="outline" size="sm" onClick={() => setLimit((l) => l + PAGE)}>
              {t('common.more')}
            </Button>
          )}
        </div>
      )}
      {dialog?.action === 'adjust' && <AdjustStockDialog row={dialog.row} warehouseId={warehouseId} onClose={() => setDialog(null)} />}
      {dialog?.action === 'history' && <StockHistoryDialog row={dialog.row} warehouseId={warehouseId} onClose={() => setDialog(null)} />}
      {dialog?.action === 'open' && <OpenPackDialog row={dialog.row} warehouseId={warehouseId} onClose={() => setDialog(null)} />}
    </div>
  );
}
