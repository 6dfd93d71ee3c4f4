import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatDateTime } from '../../i18n/dates';
import { InvoicePrint } from '../../print/InvoicePrint';
import { invoicePrintOptions } from '../../print/invoicePrintOptions';
import { Alert } from '../../ui/Alert';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogDescription } from '../../ui/DialogDescription';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { CreditNotes } from './CreditNotes';
import { InvoiceActions } from './InvoiceActions';
import { InvoicePrintButtons } from './InvoicePrintButtons';
import { InvoiceTips } from './InvoiceTips';

export interface InvoiceDetailDialogProps {
  invoiceId: number;
  onClose: () => void;
}

/** One stored invoice as printed, with its reprints, what can still be done to it, its credit notes and tips. */
export function InvoiceDetailDialog({ invoiceId, onClose }: InvoiceDetailDialogProps) {
  const { t } = useTranslation();
  const [failure, setFailure] = useState<unknown>(null);
  const invoice = useQuery({ ...queries.invoice(invoiceId), staleTime: 0 });
  const shop = useQuery(queries.shopProfile());
  const settings = useQuery(queries.invoiceSettings());
  const returns = useQuery({ ...queries.returns(invoiceId), staleTime: 0 });

  const view = invoice.data;
  const stored = view?.invoice;

  /** A print (or reprint) that fails says so above the invoice; the view stays to try again. */
  const report = (job: Promise<unknown>) => {
    setFailure(null);
    job.catch((e: unknown) => setFailure(e));
  };

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-h-[92vh] max-w-4xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle>{stored ? t('sales.invoiceTitle', { no: stored.invoiceNo }) : t('common.loading')}</DialogTitle>
          <DialogDescription>
            {stored && formatDateTime(stored.createdAt)}
            {stored && stored.editCount > 0 && ` · ${t('print.revised', { n: stored.editCount })}`}
          </DialogDescription>
        </DialogHeader>
        {invoice.isError && <Alert variant="destructive">{errorText(t, invoice.error)}</Alert>}
        {view && stored && (
          <>
            {stored.deletedAt !== null && (
              <Alert variant="destructive">
                {t('sales.deletedNote', { when: formatDateTime(stored.deletedAt), reason: stored.deleteReason ?? '' })}
              </Alert>
            )}
            <div className="flex flex-wrap items-center gap-2">
              <InvoicePrintButtons view={view} pageSize={settings.data?.pageSize} onPrint={report} />
              {stored.deletedAt === null && <InvoiceActions view={view} onDeleted={onClose} onPrint={report} />}
            </div>
            {failure !== null && <Alert variant="destructive">{errorText(t, failure)}</Alert>}
            <CreditNotes returns={returns.data ?? []} onPrint={report} />
            {stored.deletedAt === null && <InvoiceTips invoiceId={invoiceId} />}
            {shop.data && settings.data && (
              <div className="invoice-screen rounded-md border bg-white p-6 text-black">
                <InvoicePrint view={view} shop={shop.data} size="a4" options={invoicePrintOptions(settings.data)} />
              </div>
            )}
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
