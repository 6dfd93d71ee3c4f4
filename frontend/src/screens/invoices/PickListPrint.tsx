import type { CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';

import type { InvoiceView } from '../../bridge/bindings.gen';
import { formatDateTime } from '../../i18n/dates';
import { formatQtyWithUnit } from '../../ui/quantity';
import { pickListItems } from './pickList';

const end: CSSProperties = { textAlign: 'end' };
const tickBox: CSSProperties = { width: '2em', borderBottom: '1px solid #000' };
// The typeface has no tick: named, the same face draws it in every engine, where each would
// otherwise fall back to a face of its own choosing.
const tick: CSSProperties = { fontFamily: "'DejaVu Sans', sans-serif" };

/** The goods of an invoice in the order a picker finds them on the shelves, with a box to tick each. */
export function PickListPrint({ view }: { view: InvoiceView }) {
  const { t } = useTranslation();
  return (
    <div data-testid="pick-list" data-invoice={view.invoice.invoiceNo} style={{ fontSize: '10pt' }}>
      <div style={{ fontSize: '1.3em', fontWeight: 700 }}>{t('print.pickList', { no: view.invoice.invoiceNo })}</div>
      <div>{formatDateTime(view.invoice.createdAt)}</div>
      <table style={{ marginTop: 6, width: '100%' }}>
        <thead>
          <tr>
            <th style={{ textAlign: 'start' }}>{t('print.rack')}</th>
            <th style={{ textAlign: 'start' }}>{t('print.item')}</th>
            <th style={{ textAlign: 'start' }}>{t('print.code')}</th>
            <th style={end}>{t('print.qty')}</th>
            <th style={tick}>✓</th>
          </tr>
        </thead>
        <tbody>
          {pickListItems(view.items).map((item) => (
            <tr key={item.id}>
              <td style={{ fontWeight: 700 }}>{item.rackLocation.trim() || '—'}</td>
              <td>
                <bdi>{item.description}</bdi>
              </td>
              <td style={{ fontFamily: 'monospace' }}>{item.code}</td>
              <td style={end}>{formatQtyWithUnit(item.saleQtyMilli, item.saleUnitCode)}</td>
              <td style={tickBox} />
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}
