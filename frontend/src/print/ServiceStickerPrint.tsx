import { useTranslation } from 'react-i18next';

import type { InvoiceView, ShopProfileView } from '../bridge/bindings.gen';
import { formatDate } from '../i18n/dates';
import { formatNumber } from '../i18n/format';

export interface ServiceStickerPrintProps {
  view: InvoiceView;
  shop: ShopProfileView;
}

/** The 70 x 50 mm sticker a workshop puts on the vehicle: when it was serviced, with what, and when it is due again. */
export function ServiceStickerPrint({ view, shop }: ServiceStickerPrintProps) {
  const { t } = useTranslation();
  const inv = view.invoice;
  const km = (value: number) => t('print.km', { km: formatNumber(value) });
  const product = view.items.find((item) => item.kind === 'product');
  return (
    <div data-testid="service-sticker" style={{ border: '1px solid black', padding: 4 }}>
      <div dir="auto" style={{ fontWeight: 'bold', textAlign: 'center' }}>
        {shop.profile.shopName}
      </div>
      {shop.profile.phone && <div style={{ textAlign: 'center' }}>{shop.profile.phone}</div>}
      <table className="receipt">
        <tbody>
          {view.vehicle && (
            <tr>
              <td>{t('print.vehicle')}</td>
              <td style={{ fontWeight: 'bold' }}>
                <bdi>{view.vehicle.regNo}</bdi>
              </td>
            </tr>
          )}
          <tr>
            <td>{t('print.sticker.serviced')}</td>
            <td>
              {formatDate(inv.businessDate)}
              {inv.odometerKm !== null && ` · ${km(inv.odometerKm)}`}
            </td>
          </tr>
          {product && (
            <tr>
              <td>{t('print.sticker.product')}</td>
              <td>
                <bdi>{product.description}</bdi>
              </td>
            </tr>
          )}
          {inv.nextDueKm !== null && (
            <tr style={{ fontWeight: 'bold', fontSize: '1.2em' }}>
              <td>{t('print.nextDue')}</td>
              <td>{km(inv.nextDueKm)}</td>
            </tr>
          )}
          {inv.expectedVisitDate && (
            <tr>
              <td>{t('print.sticker.orBy')}</td>
              <td style={{ fontWeight: 'bold' }}>{formatDate(inv.expectedVisitDate)}</td>
            </tr>
          )}
        </tbody>
      </table>
    </div>
  );
}
