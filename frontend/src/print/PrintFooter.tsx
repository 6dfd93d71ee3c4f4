import { useTranslation } from 'react-i18next';

import type { InvoiceView, ShopProfileView } from '../bridge/bindings.gen';
import { QrSquare } from './QrSquare';

export interface PrintFooterProps {
  view: InvoiceView;
  shop: ShopProfileView;
  /** Side of the QR code's square in px. */
  qrSize: number;
}

/** The shop's tax numbers on a tax invoice, bank details and closing words; the QR code beside them. */
export function PrintFooter({ view, shop, qrSize }: PrintFooterProps) {
  const { t } = useTranslation();
  const p = shop.profile;
  const taxLine = view.invoice.isGstInvoice
    ? [p.ntn && `${t('print.ntn')}: ${p.ntn}`, p.gstNumber && `${t('print.strn')}: ${p.gstNumber}`].filter(Boolean).join(' · ')
    : '';
  return (
    <div style={{ display: 'flex', marginTop: 8, gap: 8, alignItems: 'flex-end', justifyContent: 'space-between' }}>
      <div>
        {taxLine && <div>{taxLine}</div>}
        {p.bankDetails && (
          <div dir="auto" style={{ whiteSpace: 'pre-line' }}>
            {p.bankDetails}
          </div>
        )}
        <div dir="auto" style={{ whiteSpace: 'pre-line', marginTop: 4 }}>
          {p.footerText || t('print.thanks')}
        </div>
      </div>
      {view.qrSvg && (
        <div style={{ textAlign: 'center' }}>
          <QrSquare svg={view.qrSvg} size={qrSize} />
          <div style={{ fontSize: '0.75em' }}>{t('print.verify')}</div>
        </div>
      )}
    </div>
  );
}
