import { useMutation, useQuery } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { CouponData, CouponView } from '../../bridge/bindings.gen';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { bpToPercentText, percentToBp } from '../../lib/percent';
import { Alert } from '../../ui/Alert';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { DateField } from '../../ui/DateField';
import { Dialog } from '../../ui/Dialog';
import { DialogContent } from '../../ui/DialogContent';
import { DialogHeader } from '../../ui/DialogHeader';
import { DialogTitle } from '../../ui/DialogTitle';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';
import { couponToSave, newCoupon, startingValue } from './couponText';
import { wholeOrNull } from './typedWhole';

export interface CouponDialogProps {
  /** The coupon edited, or null for a new one. */
  coupon: CouponView | null;
  onClose: () => void;
}

/** A coupon's code, discount, limits, dates and categories. */
export function CouponDialog({ coupon, onClose }: CouponDialogProps) {
  const { t } = useTranslation();
  const categories = useQuery(queries.categories());
  const [data, setData] = useState<CouponData>(coupon?.data ?? newCoupon);
  // The percentage as typed; the value follows it on every keystroke.
  const [percentText, setPercentText] = useState(() => bpToPercentText(data.discountValue));

  const save = useMutation({
    mutationFn: (sent: CouponData) => api.saveCoupon(coupon?.id ?? null, couponToSave(sent)),
    onSuccess: onClose,
  });

  const set = <K extends keyof CouponData>(field: K, value: CouponData[K]) => setData((d) => ({ ...d, [field]: value }));

  const changeKind = (kind: string) => {
    const value = startingValue(kind);
    setData((d) => ({ ...d, discountKind: kind, discountValue: value }));
    setPercentText(bpToPercentText(value));
  };

  const typePercent = (text: string) => {
    setPercentText(text);
    set('discountValue', percentToBp(text) ?? 0);
  };

  const toggleCategory = (id: number, on: boolean) => set('categoryIds', on ? [...data.categoryIds, id] : data.categoryIds.filter((c) => c !== id));

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!save.isPending) save.mutate(data);
  };

  const percent = data.discountKind === 'percent';
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent className="max-w-3xl">
        <DialogHeader>
          <DialogTitle>{coupon ? t('coupons.edit', { code: coupon.data.code }) : t('coupons.new')}</DialogTitle>
        </DialogHeader>
        <form onSubmit={submit} className="flex flex-col gap-4">
          <div className="grid grid-cols-3 gap-4">
            <Field id="cp-code" label={t('coupons.code')}>
              <Input id="cp-code" autoFocus className="font-mono uppercase" value={data.code} onChange={(e) => set('code', e.target.value)} />
            </Field>
            <Field id="cp-kind" label={t('coupons.kind')}>
              <NativeSelect id="cp-kind" value={data.discountKind} onChange={(e) => changeKind(e.target.value)}>
                <option value="percent">{t('coupons.percent')}</option>
                <option value="amount">{t('coupons.amount')}</option>
              </NativeSelect>
            </Field>
            <Field id="cp-value" label={t(percent ? 'coupons.percentValue' : 'coupons.amountValue')}>
              {percent ? (
                <Input id="cp-value" inputMode="decimal" value={percentText} onChange={(e) => typePercent(e.target.value)} />
              ) : (
                <AmountInput id="cp-value" optional value={data.discountValue} onChange={(paisa) => set('discountValue', paisa ?? 0)} />
              )}
            </Field>
            <Field id="cp-max" label={t('coupons.maxDiscount')}>
              <AmountInput id="cp-max" optional value={data.maxDiscountPaisa} onChange={(paisa) => set('maxDiscountPaisa', paisa)} />
            </Field>
            <Field id="cp-minBill" label={t('coupons.minBill')}>
              <AmountInput id="cp-minBill" optional value={data.minBillPaisa} onChange={(paisa) => set('minBillPaisa', paisa ?? 0)} />
            </Field>
            <div />
            <Field id="cp-limitTotal" label={t('coupons.limitTotal')} hint={t('coupons.blankUnlimited')}>
              <Input
                id="cp-limitTotal"
                inputMode="numeric"
                value={data.usageLimitTotal === null ? '' : String(data.usageLimitTotal)}
                onChange={(e) => set('usageLimitTotal', wholeOrNull(e.target.value))}
              />
            </Field>
            <Field id="cp-limitEach" label={t('coupons.limitEach')} hint={t('coupons.blankUnlimited')}>
              <Input
                id="cp-limitEach"
                inputMode="numeric"
                value={data.usageLimitPerCustomer === null ? '' : String(data.usageLimitPerCustomer)}
                onChange={(e) => set('usageLimitPerCustomer', wholeOrNull(e.target.value))}
              />
            </Field>
            <div />
            <Field id="cp-startsOn" label={t('coupons.startsOn')}>
              <DateField id="cp-startsOn" value={data.startsOn ?? ''} onChange={(iso) => set('startsOn', iso || null)} />
            </Field>
            <Field id="cp-expiresOn" label={t('coupons.expiresOn')}>
              <DateField id="cp-expiresOn" value={data.expiresOn ?? ''} onChange={(iso) => set('expiresOn', iso || null)} />
            </Field>
          </div>
          <fieldset className="flex flex-col gap-2">
            <legend className="mb-1 font-medium">{t('coupons.categories')}</legend>
            <div className="flex flex-wrap gap-x-5 gap-y-2">
              {(categories.data ?? []).map((c) => (
                <label key={c.id} className="flex items-center gap-2">
                  <input
                    type="checkbox"
                    className="h-4 w-4"
                    checked={data.categoryIds.includes(c.id)}
                    onChange={(e) => toggleCategory(c.id, e.target.checked)}
                  />
                  <span dir="auto">{c.name}</span>
                </label>
              ))}
            </div>
            <p className="text-sm text-muted-foreground">{t('coupons.categoriesHint')}</p>
          </fieldset>
          <label className="flex items-center gap-2">
            <input type="checkbox" className="h-4 w-4" checked={data.isActive} onChange={(e) => set('isActive', e.target.checked)} />
            {t('common.active')}
          </label>
          {save.isError && <Alert variant="destructive">{errorText(t, save.error)}</Alert>}
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={onClose}>
              {t('common.cancel')}
            </Button>
            <Button type="submit" disabled={save.isPending}>
              {t('common.save')}
            </Button>
          </div>
        </form>
      </DialogContent>
    </Dialog>
  );
}
