import { Printer, Trash2 } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../../bridge/api';
import type { StatementEntry } from '../../../bridge/bindings.gen';
import { formatDate } from '../../../i18n/dates';
import { formatMoney } from '../../../i18n/format';
import { usePrintInvoice } from '../../../print/usePrintInvoice';
import { Button } from '../../../ui/Button';
import { classNames } from '../../../ui/classNames';
import { ReasonDialog } from '../../../ui/ReasonDialog';
import { asPrintedReceipt } from './printedReceipt';
import { useAccountRefresh } from './useAccountRefresh';

export interface StatementTableProps {
  customerId: number;
  entries: StatementEntry[];
  /** Admins and managers may delete the entries booked outside a sale. */
  canDelete: boolean;
}

const PRINTABLE = ['receipt', 'refund'];
const DELETABLE = ['opening', 'receipt', 'refund', 'adjustment'];

/** The customer's statement, oldest first, with a reprint for payments and deletion with a reason. */
export function StatementTable({ customerId, entries, canDelete }: StatementTableProps) {
  const { t } = useTranslation();
  const printer = usePrintInvoice();
  const refresh = useAccountRefresh(customerId);
  const [deleting, setDeleting] = useState<StatementEntry | null>(null);

  // A reprint is a convenience: the payment is stored whatever becomes of the paper.
  const reprint = (entry: StatementEntry) =>
    void api
      .paymentReceipt(entry.id)
      .then((receipt) => printer.paymentReceipt(asPrintedReceipt(receipt)))
      .catch(() => undefined);

  if (entries.length === 0) return <p className="text-muted-foreground">{t('ledger.empty')}</p>;
  return (
    <>
      <table data-testid="statement" className="w-full text-sm">
        <thead className="sticky top-0 bg-background text-start text-muted-foreground">
          <tr className="border-b">
            <th className="py-2 text-start font-medium">{t('ledger.date')}</th>
            <th className="py-2 text-start font-medium">{t('ledger.entry')}</th>
            <th className="py-2 text-end font-medium">{t('money.billTotal')}</th>
            <th className="py-2 text-end font-medium">{t('ledger.change')}</th>
            <th className="py-2 text-end font-medium">{t('ledger.running')}</th>
            <th className="w-20" />
          </tr>
        </thead>
        <tbody>
          {entries.map((entry) => (
            <tr key={`${entry.kind}-${entry.id}`} className="border-b align-top">
              <td className="py-1.5 pe-3 whitespace-nowrap tabular">{formatDate(entry.date)}</td>
              <td className="py-1.5 pe-3">
                <span className="me-2 rounded bg-muted px-1.5 py-0.5 text-xs font-medium">{t(`money.entries.${entry.kind}`)}</span>
                {entry.reference && <span className="me-2 font-mono text-xs">{entry.reference}</span>}
                {entry.note && (
                  <span dir="auto" className="text-muted-foreground">
                    {entry.note}
                  </span>
                )}
              </td>
              <td className="py-1.5 text-end tabular">{entry.totalPaisa === null ? '' : formatMoney(entry.totalPaisa)}</td>
              <td className={classNames('py-1.5 text-end tabular', entry.amountPaisa < 0 && 'text-success')}>
                {entry.amountPaisa === 0 ? '—' : formatMoney(entry.amountPaisa)}
              </td>
              <td className="py-1.5 text-end font-medium tabular">{formatMoney(entry.balancePaisa)}</td>
              <td className="py-0.5 text-end whitespace-nowrap">
                {PRINTABLE.includes(entry.kind) && (
                  <Button size="icon" variant="ghost" className="h-8 w-8" aria-label={t('pos.print')} onClick={() => reprint(entry)}>
                    <Printer className="h-4 w-4" aria-hidden="true" />
                  </Button>
                )}
                {canDelete && DELETABLE.includes(entry.kind) && (
                  <Button
                    size="icon"
                    variant="ghost"
                    className="h-8 w-8 text-destructive"
                    aria-label={t('money.deleteEntry')}
                    onClick={() => setDeleting(entry)}
                  >
                    <Trash2 className="h-4 w-4" aria-hidden="true" />
                  </Button>
                )}
              </td>
            </tr>
          ))}
        </tbody>
      </table>
      {deleting && (
        <ReasonDialog
          title={t('money.deleteEntry')}
          confirmLabel={t('common.delete')}
          onConfirm={(reason) => api.deleteAccountEntry(deleting.kind, deleting.id, reason).then((account) => refresh(account))}
          onClose={() => setDeleting(null)}
        />
      )}
    </>
  );
}
