import type { CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';

import type { StoredItem } from '../bridge/bindings.gen';
import { formatAmount } from '../i18n/format';
import { formatQtyWithUnit } from '../ui/quantity';
import { itemDescription } from './itemDescription';
import { lineDiscountOf } from './lineDiscountOf';
import { PrintItemExtras } from './PrintItemExtras';

const end: CSSProperties = { textAlign: 'end' };

export interface InvoiceColumns {
  /** Codes after descriptions and the discount column: A4 and A5 only. */
  roomy: boolean;
  discount: boolean;
  tax: boolean;
}

/** One line of a sheet's item table, in the columns the sheet shows. */
export function InvoiceItemRow({ item, columns }: { item: StoredItem; columns: InvoiceColumns }) {
  const { t } = useTranslation();
  const discount = lineDiscountOf(item);
  return (
    <tr>
      <td style={{ textAlign: 'center' }}>{item.lineNo}</td>
      <td>
        <bdi>{itemDescription(item, t)}</bdi>
        {columns.roomy && item.code && <span style={{ fontSize: '0.8em' }}> ({item.code})</span>}
        {item.name2 && (
          <div style={{ fontSize: '0.85em' }}>
            <bdi>{item.name2}</bdi>
          </div>
        )}
        <PrintItemExtras item={item} />
      </td>
      <td style={{ textAlign: 'center', whiteSpace: 'nowrap' }}>{formatQtyWithUnit(item.saleQtyMilli, item.saleUnitCode)}</td>
      <td style={end}>{item.kind === 'free_service' ? t('print.free') : formatAmount(item.unitPricePaisa)}</td>
      {columns.discount && <td style={end}>{discount !== 0 ? formatAmount(discount) : ''}</td>}
      {columns.tax && <td style={end}>{formatAmount(item.taxPaisa)}</td>}
      <td style={end}>{formatAmount(item.lineTotalPaisa)}</td>
    </tr>
  );
}
