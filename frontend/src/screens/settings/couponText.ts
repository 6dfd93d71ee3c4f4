// How the coupon list describes a coupon's discount and the rules it carries.

import type { TFunction } from 'i18next';

import type { CouponData, CouponView } from '../../bridge/bindings.gen';
import { formatDate } from '../../i18n/dates';
import { formatMoney } from '../../i18n/format';
import { bpToPercentText } from '../../lib/percent';

/** "10%" for a percent coupon (held in basis points), the amount for a fixed one. */
export function discountText(data: Pick<CouponData, 'discountKind' | 'discountValue'>): string {
  return data.discountKind === 'percent' ? `${bpToPercentText(data.discountValue)}%` : formatMoney(data.discountValue);
}

/** The limits that apply, joined by " · ". */
export function rulesText(t: TFunction, coupon: Pick<CouponView, 'data' | 'customer'>): string {
  const { data } = coupon;
  const parts: string[] = [];
  if (data.minBillPaisa > 0) parts.push(t('coupons.minBillShort', { amount: formatMoney(data.minBillPaisa) }));
  if (data.expiresOn) parts.push(t('coupons.untilShort', { date: formatDate(data.expiresOn) }));
  if (coupon.customer) parts.push(t('coupons.onlyFor', { name: coupon.customer }));
  if (data.usageLimitTotal) parts.push(t('coupons.limitShort', { count: data.usageLimitTotal }));
  return parts.join(' · ');
}

export const newCoupon: CouponData = {
  code: '',
  customerId: null,
  discountKind: 'percent',
  discountValue: 1000,
  maxDiscountPaisa: null,
  minBillPaisa: 0,
  startsOn: null,
  expiresOn: null,
  usageLimitTotal: null,
  usageLimitPerCustomer: null,
  categoryIds: [],
  isActive: true,
};

/** The value a new type starts from: 10% or 100.00. */
export function startingValue(kind: string): number {
  return kind === 'percent' ? 1000 : 10_000;
}

/** The record sent: the code trimmed and in capitals. */
export function couponToSave(data: CouponData): CouponData {
  return { ...data, code: data.code.trim().toUpperCase() };
}
