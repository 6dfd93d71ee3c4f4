import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../app/StatusContext';
import type { TransferRow } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatDate } from '../../i18n/dates';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { ReceiveTransferDialog } from './ReceiveTransferDialog';
import { TransferDialog } from './TransferDialog';

type OpenDialog = 'move' | 'send' | 'receive' | null;

function fromTo(row: TransferRow): string {
  return `${row.fromWarehouse ?? row.branchName} → ${row.toWarehouse ?? row.branchName}`;
}

/** The latest transfers, and moving stock between warehouses, sending it to a branch or receiving it from one. */
export function TransfersTab() {
  const { t } = useTranslation();
  const warehousesOn = useModule('warehouses');
  const [dialog, setDialog] = useState<OpenDialog>(null);
  const list = useQuery(queries.transfers());
  const rows = list.data ?? [];

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap gap-2">
        {warehousesOn && <Button onClick={() => setDialog('move')}>{t('transfers.move')}</Button>}
        <Button variant="outline" onClick={() => setDialog('send')}>
          {t('transfers.send')}
        </Button>
        <Button variant="outline" onClick={() => setDialog('receive')}>
          {t('transfers.receive')}
        </Button>
      </div>
      {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
      <table data-testid="transfer-list" className="w-full text-sm">
        <thead className="sticky top-0 z-10 bg-background">
          <tr className="border-b text-muted-foreground">
            <th className="px-2 py-2 text-start font-medium">{t('transfers.no')}</th>
            <th className="px-2 py-2 text-start font-medium">{t('ledger.date')}</th>
            <th className="px-2 py-2 text-start font-medium">{t('transfers.kind')}</th>
            <th className="px-2 py-2 text-start font-medium">{t('transfers.fromTo')}</th>
            <th className="px-2 py-2 text-end font-medium">{t('transfers.lines')}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.id} className="border-b">
              <td className="px-2 py-1.5 font-mono text-xs">{row.transferNo}</td>
              <td className="px-2 py-1.5 tabular">{formatDate(row.businessDate)}</td>
              <td className="px-2 py-1.5">{t(`transfers.kinds.${row.kind}`, { defaultValue: row.kind })}</td>
              <td dir="auto" className="px-2 py-1.5">
                {fromTo(row)}
              </td>
              <td className="px-2 py-1.5 text-end tabular">{row.items}</td>
            </tr>
          ))}
        </tbody>
      </table>
      {rows.length === 0 && !list.isFetching && !list.isError && <p className="text-muted-foreground">{t('transfers.empty')}</p>}
      {(dialog === 'move' || dialog === 'send') && <TransferDialog kind={dialog} onClose={() => setDialog(null)} />}
      {dialog === 'receive' && <ReceiveTransferDialog onClose={() => setDialog(null)} />}
    </div>
  );
}
