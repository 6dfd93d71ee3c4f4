import type { CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';

import type { InvoiceView, ShopProfileView } from '../bridge/bindings.gen';
import { InvoiceItemRow, type InvoiceColumns } from './InvoiceItemRow';
import type { InvoicePrintOptions } from './invoicePrintOptions';
import { lineDiscountOf } from './lineDiscountOf';
import { PrintFooter } from './PrintFooter';
import { PrintInvoiceDetails } from './PrintInvoiceDetails';
import { PrintInvoiceTitle } from './PrintInvoiceTitle';
import { PrintShopHeader } from './PrintShopHeader';
import { PrintTotals } from './PrintTotals';

export type InvoiceSheetSize = 'a4' | 'a5' | 'a6';

export interface InvoicePrintProps {
  view: InvoiceView;
  shop: ShopProfileView;
  size: InvoiceSheetSize;
  options: InvoicePrintOptions;
}

const end: CSSProperties = { textAlign: 'end' };

/** A stored invoice on an A4, A5 or A6 sheet; A6 is the compact form. */
export function InvoicePrint({ view, shop, size, options }: InvoicePrintProps) {
  const { t } = useTranslation();
  const roomy = size !== 'a6';
  const columns: InvoiceColumns = {
    roomy,
    discount: roomy && view.items.some((item) => lineDiscountOf(item) !== 0),
    tax: view.invoice.isGstInvoice,
  };
  return (
    <div data-testid="invoice-print" data-invoice={view.invoice.invoiceNo}>
      <PrintShopHeader shop={shop} compact={!roomy} />
      <PrintInvoiceTitle view={view} />
      <PrintInvoiceDetails view={view} options={options} />
      <table style={{ marginTop: 6 }}>
        <thead>
          <tr>
            <th style={{ width: '1.5em' }}>#</th>
            <th style={{ textAlign: 'start' }}>{t('print.item')}</th>
            <th>{t('print.qty')}</th>
            <th style={end}>{t('print.rate')}</th>
            {columns.discount && <th style={end}>{t('print.disc')}</th>}
            {columns.tax && <th style={end}>{t('print.tax')}</th>}
            <th style={end}>{t('print.amount')}</th>
          </tr>
        </thead>
        <tbody>
          {view.items.map((item) => (
            <InvoiceItemRow key={item.id} item={item} columns={columns} />
          ))}
        </tbody>
      </table>
      {roomy ? (
        <div style={{ display: 'flex', justifyContent: 'flex-end' }}>
          <div style={{ minWidth: '55%' }}>
            <PrintTotals view={view} options={options} />
          </div>
        </div>
      ) : (
        <PrintTotals view={view} options={options} />
      )}
      <PrintFooter view={view} shop={shop} qrSize={roomy ? 96 : 70} />
    </div>
  );
}
