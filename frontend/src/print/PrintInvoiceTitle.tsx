import { useTranslation } from 'react-i18next';

import type { InvoiceView } from '../bridge/bindings.gen';

/** "Invoice" or the tax-invoice title, marked when the invoice was revised or deleted. */
export function PrintInvoiceTitle({ view }: { view: InvoiceView }) {
  const { t } = useTranslation();
  const inv = view.invoice;
  return (
    <div style={{ textAlign: 'center', fontWeight: 'bold', fontSize: '1.15em' }}>
      {inv.isGstInvoice ? t('print.gstInvoice') : t('print.invoice')}
      {inv.editCount > 0 && (
        <span style={{ fontWeight: 'normal', fontSize: '0.8em' }}>
          {' · '}
          {t('print.revised', { n: inv.editCount })}
        </span>
      )}
      {inv.deletedAt && (
        <span style={{ display: 'inline-block', border: '2px solid black', padding: '0 8px', marginInlineStart: 8 }}>{t('print.deleted')}</span>
      )}
    </div>
  );
}
