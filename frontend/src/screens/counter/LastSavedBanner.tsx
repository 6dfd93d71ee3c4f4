import { useTranslation } from 'react-i18next';
import { useNavigate } from 'react-router-dom';

import type { InvoiceView, PageSize } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';
import type { InvoicePrintSize } from '../../print/documentPrinter';
import { Button } from '../../ui/Button';

export interface LastSavedBannerProps {
  view: InvoiceView;
  /** After a correction: + to collect from the customer, − to give back; after an exchange the cash to give back (−); else null. */
  paidDifferencePaisa: number | null;
  /** After an exchange: what the customer keeps as store credit; else null. */
  storeCreditPaisa: number | null;
  pageSize: PageSize;
  onPrint: (size: InvoicePrintSize) => void;
}

const OTHER_PAPERS = ['a4', 'a5', 'thermal80'] as const;

/**
 * The bill just saved here, with the cash to hand over (change after a sale, the difference
 * after a correction, what an exchange gives back) and reprints on any paper.
 */
export function LastSavedBanner({ view, paidDifferencePaisa, storeCreditPaisa, pageSize, onPrint }: LastSavedBannerProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { invoice } = view;

  return (
    <div
      data-testid="last-saved"
      role="status"
      className="flex flex-wrap items-center gap-2 rounded-md border border-success/50 bg-success/10 px-3 py-2"
    >
      <span className="font-semibold">{t('pos.saved', { no: invoice.invoiceNo, total: formatMoney(invoice.totalPaisa) })}</span>
      {invoice.changePaisa > 0 && <span>{t('pos.changeGiven', { amount: formatMoney(invoice.changePaisa) })}</span>}
      {paidDifferencePaisa !== null && paidDifferencePaisa !== 0 && (
        <span className="font-semibold">
          {t(paidDifferencePaisa < 0 ? 'pos.correctionGiveBack' : 'pos.correctionCollect', {
            amount: formatMoney(Math.abs(paidDifferencePaisa)),
          })}
        </span>
      )}
      {storeCreditPaisa !== null && storeCreditPaisa > 0 && (
        <span className="font-semibold">{t('pos.exchangeKeptAsCredit', { amount: formatMoney(storeCreditPaisa) })}</span>
      )}
      <span className="ms-auto flex flex-wrap gap-2">
        <Button size="sm" onClick={() => onPrint(pageSize)}>
          {t('pos.print')}
        </Button>
        {OTHER_PAPERS.filter((size) => size !== pageSize).map((size) => (
          <Button key={size} size="sm" variant="outline" onClick={() => onPrint(size)}>
            {t(`pos.printAs.${size}`)}
          </Button>
        ))}
        {view.vehicle && (
          <Button size="sm" variant="outline" onClick={() => onPrint('sticker')}>
            {t('pos.printAs.sticker')}
          </Button>
        )}
        <Button size="sm" variant="ghost" onClick={() => navigate(`/sales?open=${invoice.id}`)}>
          {t('pos.view')}
        </Button>
      </span>
    </div>
  );
}
