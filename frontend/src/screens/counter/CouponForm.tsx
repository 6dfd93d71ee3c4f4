import type { FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { Button } from '../../ui/Button';
import { Input } from '../../ui/Input';

export interface CouponFormProps {
  /** The text in the box (kept by the screen, which empties it when the bill is cleared). */
  text: string;
  onText: (text: string) => void;
  /** The cart's coupon; empty or absent = none applied. */
  applied: string | undefined;
  onApply: (code: string | undefined) => void;
}

/**
 * Applies one coupon to the bill. Whether it is valid is the preview's answer, which shows as the
 * bill's error.
 */
export function CouponForm({ text, onText, applied, onApply }: CouponFormProps) {
  const { t } = useTranslation();
  const hasCoupon = (applied ?? '') !== '';
  const code = text.trim();

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (!hasCoupon && code !== '') onApply(code);
  };

  const remove = () => {
    onText('');
    onApply('');
  };

  return (
    <form noValidate onSubmit={submit} className="flex gap-2">
      <Input
        aria-label={t('pos.coupon')}
        placeholder={t('pos.coupon')}
        autoComplete="off"
        className="uppercase"
        value={text}
        onChange={(e) => onText(e.target.value)}
      />
      {hasCoupon ? (
        <Button variant="outline" onClick={remove}>
          {t('pos.removeCoupon')}
        </Button>
      ) : (
        <Button type="submit" variant="outline" disabled={code === ''}>
          {t('pos.applyCoupon')}
        </Button>
      )}
    </form>
  );
}
