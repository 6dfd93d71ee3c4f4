import { useTranslation } from 'react-i18next';

import type { InvoiceView, PageSize } from '../../bridge/bindings.gen';
import { usePrint } from '../../print/usePrint';
import { usePrintInvoice } from '../../print/usePrintInvoice';
import { Button } from '../../ui/Button';
import { PickListPrint } from './PickListPrint';

export interface InvoicePrintButtonsProps {
  view: InvoiceView;
  /** The settings' paper; reprint buttons are offered for the others. Unknown while loading. */
  pageSize: PageSize | undefined;
  onPrint: (job: Promise<unknown>) => void;
}

const REPRINT_SIZES = ['a4', 'a5', 'a6', 'thermal80'] as const;

/** Print on the shop's paper, reprint on any other, the service sticker and the picker's list. */
export function InvoicePrintButtons({ view, pageSize, onPrint }: InvoicePrintButtonsProps) {
  const { t } = useTranslation();
  const printer = usePrintInvoice();
  const print = usePrint();
  const hasGoods = view.items.some((i) => i.kind === 'product');

  return (
    <>
      <Button autoFocus onClick={() => onPrint(printer.invoice(view))}>
        {t('pos.print')}
      </Button>
      {pageSize &&
        REPRINT_SIZES.filter((size) => size !== pageSize).map((size) => (
          <Button key={size} variant="outline" size="sm" onClick={() => onPrint(printer.invoice(view, size))}>
            {t(`pos.printAs.${size}`)}
          </Button>
        ))}
      {view.vehicle && (
        <Button variant="outline" size="sm" onClick={() => onPrint(printer.invoice(view, 'sticker'))}>
          {t('pos.printAs.sticker')}
        </Button>
      )}
      {hasGoods && (
        <Button variant="outline" size="sm" onClick={() => onPrint(print(<PickListPrint view={view} />, 'a5'))}>
          {t('sales.pickList')}
        </Button>
      )}
    </>
  );
}
