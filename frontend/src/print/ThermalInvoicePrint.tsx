import { useTranslation } from 'react-i18next';

import type { InvoiceView, ShopProfileView } from '../bridge/bindings.gen';
import { formatAmount } from '../i18n/format';
import { formatQtyWithUnit } from '../ui/quantity';
import { DashedRule } from './DashedRule';
import type { InvoicePrintOptions } from './invoicePrintOptions';
import { itemDescription } from './itemDescription';
import { PrintFooter } from './PrintFooter';
import { PrintInvoiceDetails } from './PrintInvoiceDetails';
import { PrintInvoiceTitle } from './PrintInvoiceTitle';
import { PrintItemExtras } from './PrintItemExtras';
import { PrintShopHeader } from './PrintShopHeader';
import { PrintTotals } from './PrintTotals';

export interface ThermalInvoicePrintProps {
  view: InvoiceView;
  shop: ShopProfileView;
  options: InvoicePrintOptions;
}

/**
 * A stored invoice on the 80 mm roll: each line shows the price charged and its stored line
 * discount under the description, the amount at its end; no codes and no tax column.
 */
export function ThermalInvoicePrint({ view, shop, options }: ThermalInvoicePrintProps) {
  const { t } = useTranslation();
  return (
    <div data-testid="invoice-print" data-invoice={view.invoice.invoiceNo}>
      <PrintShopHeader shop={shop} compact />
      <PrintInvoiceTitle view={view} />
      <PrintInvoiceDetails view={view} options={options} />
      <DashedRule />
      <table className="receipt">
        <tbody>
          {view.items.map((item) => (
            <tr key={item.id}>
              <td>
                <bdi>{itemDescription(item, t)}</bdi>
                <PrintItemExtras item={item} />
                <div style={{ fontSize: '0.9em' }}>
                  {formatQtyWithUnit(item.saleQtyMilli, item.saleUnitCode)}
                  {' × '}
                  {item.kind === 'free_service' ? t('print.free') : formatAmount(item.chargedPricePaisa)}
                  {item.lineDiscountPaisa !== 0 && ` − ${formatAmount(item.lineDiscountPaisa)}`}
                </div>
              </td>
              <td style={{ textAlign: 'end', verticalAlign: 'bottom' }}>{formatAmount(item.lineTotalPaisa)}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <DashedRule />
      <PrintTotals view={view} options={options} />
      <PrintFooter view={view} shop={shop} qrSize={80} />
    </div>
  );
}
