import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { LogRow, StockRow } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatDateTime } from '../../i18n/dates';
import { formatQty } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';

export interface StockHistoryDialogProps {
  row: Pick<StockRow, 'variantId' | 'name'>;
  warehouseId: number | null;
  onClose: () => void;
}

const PAGE = 100;

function signedQty(milli: number): string {
  return (milli > 0 ? '+' : '') + formatQty(milli);
}

function MovementCell({ log }: { log: LogRow }) {
  const { t } = useTranslation();
  return (
    <td className="px-2 py-1.5">
      {t(`stock.kinds.${log.kind}`, { defaultValue: log.kind })}
      {log.batchNo && ` (${log.batchNo})`}
      {log.serial && <span className="ms-1 font-mono text-xs">{log.serial}</span>}
      {log.reason && (
        <span dir="auto" className="block text-xs text-muted-foreground">
          {log.reason}
        </span>
      )}
    </td>
  );
}

/** Every movement of one item, newest first, with the stock left after each. */
export function StockHistoryDialog({ row, warehouseId, onClose }: StockHistoryDialogProps) {
  const { t } = useTranslation();
  const [limit, setLimit] = useState(PAGE);
  const log = useQuery({
    ...queries.stockLog(row.variantId, warehouseId, limit),
    staleTime: 0,
  });
  const rows = log.data?.rows ?? [];

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-4xl">
        <DialogHeader>
          <DialogTitle>{t('stock.historyFor', { name: row.name })}</DialogTitle>
          <DialogDescription>{t('stock.historyIntro')}</DialogDescription>
        </DialogHeader>
        {log.isError && <Alert variant="destructive">{errorText(t, log.error)}</Alert>}
        <div className="max-h-[60vh] overflow-y-auto">
          <table data-testid="stock-history" className="w-full text-sm">
            <thead className="sticky top-0 bg-background">
              <tr className="border-b text-muted-foreground">
                <th className="px-2 py-2 text-start font-medium">{t('stock.when')}</th>
                <th className="px-2 py-2 text-start font-medium">{t('stock.movement')}</th>
                <th className="px-2 py-2 text-start font-medium">{t('stock.reference')}</th>
                <th className="px-2 py-2 text-end font-medium">{t('stock.qty')}</th>
                <th className="px-2 py-2 text-end font-medium">{t('stock.after')}</th>
                <th className="px-2 py-2 text-start font-medium">{t('stock.by')}</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((entry) => (
                <tr key={entry.id} className="border-b align-top">
                  <td className="px-2 py-1.5 tabular">{formatDateTime(entry.at)}</td>
                  <MovementCell log={entry} />
                  <td className="px-2 py-1.5 font-mono text-xs">{entry.reference}</td>
                  <td className={classNames('px-2 py-1.5 text-end tabular', entry.qtyMilli < 0 ? 'text-destructive' : 'text-success')}>
                    {signedQty(entry.qtyMilli)}
                  </td>
                  <td className="px-2 py-1.5 text-end font-medium tabular">{formatQty(entry.balanceAfterMilli)}</td>
                  <td dir="auto" className="px-2 py-1.5">
                    {entry.userName}
                  </td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        {rows.length < (log.data?.total ?? 0) && (
          <Button variant="outline" size="sm" onClick={() => setLimit((l) => l + PAGE)}>
            {t('common.more')}
          </Button>
        )}
      </DialogContent>
    </Dialog>
  );
}
