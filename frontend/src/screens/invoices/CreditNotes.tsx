import { useTranslation } from 'react-i18next';

import type { ReturnView } from '../../bridge/bindings.gen';
import { formatDateTime } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { usePrintInvoice } from '../../print/usePrintInvoice';
import { Button } from '../../ui/Button';

export interface CreditNotesProps {
  returns: readonly ReturnView[];
  onPrint: (job: Promise<unknown>) => void;
}

/** The credit notes made from the invoice, each printable again. */
export function CreditNotes({ returns, onPrint }: CreditNotesProps) {
  const { t } = useTranslation();
  const printer = usePrintInvoice();
  if (returns.length === 0) return null;
  return (
    <div className="rounded-md border p-3" data-testid="credit-notes">
      <div className="mb-2 font-semibold">{t('sales.creditNotes')}</div>
      {returns.map((ret) => (
        <div key={ret.id} className="flex items-center gap-3 py-1">
          <span className="font-mono">{ret.returnNo}</span>
          <span className="text-sm">{formatDateTime(ret.createdAt)}</span>
          <span className="flex-1 text-sm text-muted-foreground" dir="auto">
            {ret.reason}
          </span>
          <span className="tabular">{formatMoney(ret.totalPaisa)}</span>
          <Button variant="outline" size="sm" onClick={() => onPrint(printer.creditNote(ret))}>
            {t('pos.print')}
          </Button>
        </div>
      ))}
    </div>
  );
}
