import { Fragment, type CSSProperties } from 'react';
import { useTranslation } from 'react-i18next';

import type { JobCardView, ShopProfileView } from '../bridge/bindings.gen';
import { formatDate } from '../i18n/dates';
import { formatMoney, formatNumber, formatQty } from '../i18n/format';

export interface JobCardPrintProps {
  job: JobCardView;
  shop: ShopProfileView;
  /** The customer's estimate: no checklist and no rack column, and a note that prices may change. */
  estimate: boolean;
}

const cell: CSSProperties = { padding: '2px 4px', verticalAlign: 'top' };
// A figure never breaks between its currency and its digits: the window's engine gave the item
// names the room and printed "Rs." over the amount, a line taller than the browser's.
const end: CSSProperties = { ...cell, textAlign: 'end', whiteSpace: 'nowrap' };
const rule = '1px solid #000';
const signature: CSSProperties = { width: '40%', borderTop: rule, textAlign: 'center' };

/**
 * Texts side by side, each isolated: an Urdu name would otherwise take the phone number after it
 * into its right-to-left run and print it first.
 */
function Isolated({ texts }: { texts: string[] }) {
  return texts
    .filter((text) => text !== '')
    .map((text, i) => (
      <Fragment key={i}>
        {i > 0 && ' '}
        <bdi>{text}</bdi>
      </Fragment>
    ));
}

/** The A4 job card for the workshop floor, or the estimate for the customer. */
export function JobCardPrint({ job, shop, estimate }: JobCardPrintProps) {
  const { t } = useTranslation();
  const p = shop.profile;
  const checklist = job.checklist.map((c) => `${c.name}: ${t(`jobs.checkState.${c.state}`)}`).join(' · ');
  const showChecklist = !estimate && job.checklist.length > 0;

  return (
    <div data-testid={estimate ? 'estimate-print' : 'job-card-print'} style={{ fontSize: '10pt' }}>
      <div style={{ display: 'flex', justifyContent: 'space-between', gap: 16, borderBottom: rule, paddingBottom: 4 }}>
        <div>
          <div style={{ fontSize: '1.5em', fontWeight: 'bold' }}>{t(estimate ? 'jobs.print.estimate' : 'jobs.print.jobCard')}</div>
          <div style={{ fontFamily: 'monospace' }}>
            {job.jobNo} · {formatDate(job.businessDate)}
          </div>
        </div>
        <div style={{ textAlign: 'end' }}>
          <div dir="auto" style={{ fontWeight: 'bold' }}>
            {p.shopName}
          </div>
          {p.address && <div dir="auto">{p.address}</div>}
          {p.phone && <div>{p.phone}</div>}
        </div>
      </div>

      <table data-testid="job-print-details" style={{ width: '100%', marginTop: 6, borderCollapse: 'collapse' }}>
        <tbody>
          <tr>
            <td style={cell}>{t('jobs.print.customer')}</td>
            <td data-testid="job-print-customer" style={{ ...cell, fontWeight: 'bold' }}>
              <Isolated texts={[job.customer, job.phone]} />
            </td>
            <td style={cell}>{t('jobs.print.vehicle')}</td>
            <td style={{ ...cell, fontWeight: 'bold' }}>
              <Isolated texts={[job.regNo, job.vehicle]} />
            </td>
          </tr>
          <tr>
            <td style={cell}>{t('pos.odometer')}</td>
            <td style={cell}>{job.odometerKm === null ? '—' : formatNumber(job.odometerKm, 0)}</td>
            <td style={cell}>{t('jobs.fuel')}</td>
            <td style={cell}>{job.fuelLevel}</td>
          </tr>
          {(job.mechanic || job.promisedAt) && (
            <tr>
              <td style={cell}>{t('jobs.mechanic')}</td>
              <td style={cell}>
                <bdi>{job.mechanic ?? ''}</bdi>
              </td>
              <td style={cell}>{t('jobs.promised')}</td>
              <td style={cell}>{job.promisedAt?.replace('T', ' ') ?? ''}</td>
            </tr>
          )}
        </tbody>
      </table>

      {job.complaints !== '' && (
        <div style={{ marginTop: 6 }}>
          <div style={{ fontWeight: 'bold' }}>{t('jobs.complaints')}</div>
          <div dir="auto" style={{ whiteSpace: 'pre-wrap' }}>
            {job.complaints}
          </div>
        </div>
      )}

      {showChecklist && (
        <div style={{ marginTop: 6 }}>
          <div style={{ fontWeight: 'bold' }}>{t('jobs.checklist')}</div>
          <div data-testid="job-print-checklist" dir="auto">
            {checklist}
          </div>
        </div>
      )}

      <table data-testid="job-print-lines" style={{ width: '100%', marginTop: 8, borderCollapse: 'collapse' }}>
        <thead>
          <tr>
            <th style={{ ...cell, textAlign: 'start' }}>{t('print.item')}</th>
            {!estimate && <th style={{ ...cell, textAlign: 'start' }}>{t('print.rack')}</th>}
            <th style={end}>{t('print.qty')}</th>
            <th style={end}>{t('print.rate')}</th>
            <th style={end}>{t('print.amount')}</th>
          </tr>
        </thead>
        <tbody>
          {job.parts.map((part, i) => (
            <tr key={`p${i}`}>
              <td style={cell}>
                <bdi>{part.name}</bdi>
              </td>
              {!estimate && <td style={cell}>{part.rackLocation}</td>}
              <td style={end}>{formatQty(part.qtyMilli)}</td>
              <td style={end}>{formatMoney(part.pricePaisa)}</td>
              <td style={end}>{formatMoney(part.totalPaisa)}</td>
            </tr>
          ))}
          {job.labour.map((line, i) => (
            <tr key={`l${i}`}>
              <td style={cell}>
                <bdi>{line.description}</bdi>
                {line.mechanic && (
                  <>
                    {' ('}
                    <bdi>{line.mechanic}</bdi>)
                  </>
                )}
              </td>
              {!estimate && <td style={cell} />}
              <td style={end}>{line.hoursMilli !== 0 ? `${formatQty(line.hoursMilli)} h` : ''}</td>
              <td style={end} />
              <td style={end}>{formatMoney(line.amountPaisa)}</td>
            </tr>
          ))}
          <tr style={{ fontWeight: 'bold', borderTop: rule }}>
            <td style={cell} colSpan={estimate ? 3 : 4}>
              {t('jobs.estimateTotal')}
            </td>
            <td style={end}>{formatMoney(job.estimatePaisa)}</td>
          </tr>
        </tbody>
      </table>

      {estimate && <p style={{ marginTop: 8 }}>{t('jobs.print.estimateNote')}</p>}
      <div style={{ display: 'flex', justifyContent: 'space-between', marginTop: 32 }}>
        <div style={signature}>{t('jobs.print.customerSign')}</div>
        <div style={signature}>{t('jobs.print.shopSign')}</div>
      </div>
    </div>
  );
}
