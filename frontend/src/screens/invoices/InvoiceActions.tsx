import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import { useModule } from '../../app/StatusContext';
import { usePermission } from '../../app/usePermission';
import { api } from '../../bridge/api';
import type { InvoiceView, ReturnView } from '../../bridge/bindings.gen';
import type { ExchangeHandOver } from '../../lib/exchangeHandOver';
import { usePrintInvoice } from '../../print/usePrintInvoice';
import { Button } from '../../ui/Button';
import { ReasonDialog } from '../../ui/ReasonDialog';
import { ReturnDialog } from './ReturnDialog';
import { canTakeBack } from './returnForm';

export interface InvoiceActionsProps {
  view: InvoiceView;
  onDeleted: () => void;
  onPrint: (job: Promise<unknown>) => void;
}

type Open = 'return' | 'exchange' | 'delete' | null;

/**
 * What can still be done to a stored invoice: take goods back, exchange them, correct it or
 * delete it. Once anything came back the invoice is fixed: only further returns remain.
 */
export function InvoiceActions({ view, onDeleted, onPrint }: InvoiceActionsProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const printer = usePrintInvoice();
  const mayCorrect = usePermission('canEditInvoice');
  const mayDelete = usePermission('canDeleteInvoice');
  const exchanges = useModule('exchanges');
  const [open, setOpen] = useState<Open>(null);
  const { id, invoiceNo } = view.invoice;
  const untouched = view.returnedPaisa === 0;
  const takeBack = mayCorrect && canTakeBack(view);

  const returned = (ret: ReturnView) => {
    setOpen(null);
    onPrint(printer.creditNote(ret));
  };
  const exchange = (handOver: ExchangeHandOver) => void navigate('/pos', { state: { exchange: handOver } });
  const remove = async (reason: string) => {
    await api.deleteInvoice(id, reason);
    onDeleted();
  };

  return (
    <div className="ms-auto flex gap-2">
      {takeBack && (
        <Button variant="outline" onClick={() => setOpen('return')}>
          {t('sales.return')}
        </Button>
      )}
      {takeBack && exchanges && (
        <Button variant="outline" onClick={() => setOpen('exchange')}>
          {t('sales.exchange')}
        </Button>
      )}
      {mayCorrect && untouched && (
        <Button variant="outline" onClick={() => void navigate(`/pos?edit=${id}`)}>
          {t('sales.correct')}
        </Button>
      )}
      {mayDelete && untouched && (
        <Button variant="ghost" className="text-destructive" onClick={() => setOpen('delete')}>
          {t('common.delete')}
        </Button>
      )}
      {(open === 'return' || open === 'exchange') && (
        <ReturnDialog view={view} onClose={() => setOpen(null)} onReturned={returned} onExchange={open === 'exchange' ? exchange : undefined} />
      )}
      {open === 'delete' && (
        <ReasonDialog
          title={t('sales.deleteTitle', { no: invoiceNo })}
          confirmLabel={t('common.delete')}
          onConfirm={remove}
          onClose={() => setOpen(null)}
        />
      )}
    </div>
  );
}
