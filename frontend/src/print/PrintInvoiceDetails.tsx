import { useTranslation } from 'react-i18next';

import type { InvoiceView } from '../bridge/bindings.gen';
import { formatDate, formatDateTime } from '../i18n/dates';
import { formatNumber } from '../i18n/format';
import type { InvoicePrintOptions } from './invoicePrintOptions';

export interface PrintInvoiceDetailsProps {
  view: InvoiceView;
  options: InvoicePrintOptions;
}

type DetailRow = [label: string, value: string];
type Translate = (key: string, vars?: Record<string, unknown>) => string;

function customerRows(view: InvoiceView, options: InvoicePrintOptions, t: Translate): DetailRow[] {
  const inv = view.invoice;
  const c = view.customer;
  const rows: DetailRow[] = [[t('print.customer'), c ? [c.name, c.companyName].filter(Boolean).join(' · ') : inv.walkinName || t('print.walkin')]];
  const phone = c?.phone || inv.walkinPhone;
  if (phone) rows.push([t('print.phone'), phone]);
  if (!c) return rows;
  if (options.showCnic && c.cnic) rows.push([t('print.cnic'), c.cnic]);
  if (inv.isGstInvoice) {
    if (c.ntn) rows.push([t('print.ntn'), c.ntn]);
    if (c.gstNumber) rows.push([t('print.strn'), c.gstNumber]);
    if (c.address) rows.push([t('print.address'), c.address]);
  }
  return rows;
}

function serviceRows(view: InvoiceView, t: Translate): DetailRow[] {
  const inv = view.invoice;
  const km = (value: number) => t('print.km', { km: formatNumber(value) });
  const rows: DetailRow[] = [];
  if (view.vehicle) {
    const { regNo, make, model } = view.vehicle;
    rows.push([t('print.vehicle'), [regNo, make, model].filter(Boolean).join(' · ')]);
  }
  if (inv.odometerKm !== null) rows.push([t('print.odometer'), km(inv.odometerKm)]);
  if (inv.nextDueKm !== null) rows.push([t('print.nextDue'), km(inv.nextDueKm)]);
  if (inv.expectedVisitDate) rows.push([t('print.expected'), formatDate(inv.expectedVisitDate)]);
  if (view.salesPerson) rows.push([t('print.salesPerson'), view.salesPerson]);
  if (view.serviceMen.length > 0) rows.push([t('print.serviceMen'), view.serviceMen.join(', ')]);
  if (inv.dockStation) rows.push([t('print.dock'), String(inv.dockStation)]);
  if (inv.createdByName) rows.push([t('print.cashier'), inv.createdByName]);
  return rows;
}

function detailRows(view: InvoiceView, options: InvoicePrintOptions, t: Translate): DetailRow[] {
  const inv = view.invoice;
  const rows: DetailRow[] = [[t('print.no'), inv.invoiceNo]];
  if (inv.gstInvoiceNo) rows.push([t('print.gstNo'), inv.gstInvoiceNo]);
  rows.push([t('print.date'), formatDateTime(inv.createdAt)]);
  return [...rows, ...customerRows(view, options, t), ...serviceRows(view, t)];
}

/** The invoice's number, date, customer, vehicle and staff, one labelled row each. */
export function PrintInvoiceDetails({ view, options }: PrintInvoiceDetailsProps) {
  const { t } = useTranslation();
  return (
    <table className="receipt">
      <tbody>
        {detailRows(view, options, t).map(([label, value]) => (
          <tr key={label}>
            <td style={{ whiteSpace: 'nowrap', paddingInlineEnd: 12, width: '1%' }}>{label}</td>
            <td style={{ fontWeight: 600 }}>
              <bdi>{value}</bdi>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
