import { useQuery } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { CouponView } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { formatMoney, formatNumber } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { classNames } from '../../ui/classNames';
import { CouponDialog } from './CouponDialog';
import { discountText, rulesText } from './couponText';

/** The open dialog: a stored coupon, a new one (null), or none. */
type Editing = { coupon: CouponView | null } | null;

/** The discount coupons with their use; a row opens its coupon, "New coupon" a blank one. */
export function CouponsTab() {
  const { t } = useTranslation();
  const [includeInactive, setIncludeInactive] = useState(false);
  const [editing, setEditing] = useState<Editing>(null);
  const list = useQuery(queries.coupons('', includeInactive));
  const coupons = list.data ?? [];

  return (
    <Card>
      <CardContent className="flex flex-col gap-3 pt-6">
        <div className="flex items-center gap-4">
          <Button data-testid="new-coupon" onClick={() => setEditing({ coupon: null })}>
            {t('coupons.new')}
          </Button>
          <label className="flex items-center gap-2">
            <input type="checkbox" className="h-4 w-4" checked={includeInactive} onChange={(e) => setIncludeInactive(e.target.checked)} />
            {t('coupons.showInactive')}
          </label>
        </div>
        {list.isError && <Alert variant="destructive">{errorText(t, list.error)}</Alert>}
        <table className="w-full" data-testid="coupons">
          <thead>
            <tr className="border-b text-sm text-muted-foreground">
              <th className="py-2 pe-3 text-start font-medium">{t('coupons.code')}</th>
              <th className="py-2 pe-3 text-start font-medium">{t('coupons.discount')}</th>
              <th className="py-2 pe-3 text-start font-medium">{t('coupons.rules')}</th>
              <th className="py-2 pe-3 text-end font-medium">{t('coupons.used')}</th>
              <th className="py-2 text-end font-medium">{t('coupons.given')}</th>
            </tr>
          </thead>
          <tbody>
            {coupons.map((coupon) => (
              <tr
                key={coupon.id}
                tabIndex={0}
                className="cursor-pointer border-b hover:bg-accent focus-visible:bg-accent focus-visible:outline-none"
                onClick={() => setEditing({ coupon })}
                onKeyDown={(e) => e.key === 'Enter' && setEditing({ coupon })}
              >
                <td className={classNames('py-2 pe-3 font-mono font-bold', !coupon.data.isActive && 'text-muted-foreground line-through')}>
                  {coupon.data.code}
                </td>
                <td className="py-2 pe-3">{discountText(coupon.data)}</td>
                <td className="py-2 pe-3 text-sm" dir="auto">
                  {rulesText(t, coupon)}
                </td>
                <td className="py-2 pe-3 text-end tabular">{formatNumber(coupon.used, 0)}</td>
                <td className="py-2 text-end tabular">{formatMoney(coupon.discountGivenPaisa)}</td>
              </tr>
            ))}
          </tbody>
        </table>
        {list.isSuccess && coupons.length === 0 && <p className="py-4 text-muted-foreground">{t('coupons.none')}</p>}
      </CardContent>
      {editing && <CouponDialog coupon={editing.coupon} onClose={() => setEditing(null)} />}
    </Card>
  );
}
