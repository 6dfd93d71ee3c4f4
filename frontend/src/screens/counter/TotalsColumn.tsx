import type { Ref } from 'react';
import { useTranslation } from 'react-i18next';

import { useModule } from '../../app/StatusContext';
import type { InvoiceDraft, InvoicePreview, InvoiceSettings, PaymentType } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';
import { AmountInput } from '../../ui/AmountInput';
import { classNames } from '../../ui/classNames';
import { Field } from '../../ui/Field';
import { Input } from '../../ui/Input';
import { BillDiscountEntry } from './BillDiscountEntry';
import { CouponForm } from './CouponForm';
import { ExchangeFigures, type ExchangeState } from './ExchangeFigures';
import { LoyaltyEntry } from './LoyaltyEntry';
import type { PaymentMode } from './payment';
import { PaymentPanel } from './PaymentPanel';
import { TotalsRow } from './TotalsRow';

export interface TotalsColumnProps {
  cart: InvoiceDraft;
  onCart: (patch: Partial<InvoiceDraft>) => void;
  /** The latest preview, null while the bill has no lines. */
  preview: InvoicePreview | null;
  /** A newer preview is on its way: the total is dimmed. */
  previewLoading: boolean;
  settings: InvoiceSettings;
  gstRateBp: number;
  paymentTypes: readonly PaymentType[];
  today: string;
  /** The chosen customer's balance before this bill; null without a customer. */
  customerBalancePaisa: number | null;
  couponText: string;
  onCouponText: (text: string) => void;
  split: PaymentMode;
  onSplit: (mode: PaymentMode) => void;
  tendered: number | null;
  onTendered: (paisa: number | null) => void;
  /** Set only while the counter makes the new bill of an exchange. */
  exchange: ExchangeState | null;
}

const shown = (paisa: number) => paisa > 0;

/**
 * The bill's totals as the latest preview computed them, the bill-level entries that change them,
 * the customer's balance and points, the exchange figures and the payment box. The page works
 * out none of the amounts: every figure is the preview's. The reference reaches the payment box's
 * amount field for F4.
 */
export function TotalsColumn({ ref, ...props }: TotalsColumnProps & { ref?: Ref<HTMLInputElement> }) {
  const { cart, onCart, preview, previewLoading, settings, gstRateBp, customerBalancePaisa, exchange } = props;
  const { t } = useTranslation();
  const coupons = useModule('coupons');
  const loyalty = useModule('loyalty');
  const gst = useModule('gst');
  const credit = useModule('credit');

  const totals = preview?.totals;
  const total = totals?.totalPaisa ?? 0;
  const customerChosen = customerBalancePaisa !== null;
  const rate = gstRateBp / 100;

  return (
    <section aria-label={t('pos.totals')} className="grid gap-2">
      <TotalsRow label={t('print.totals.gross')} paisa={totals?.grossPaisa ?? 0} />
      {totals && shown(totals.itemizedDiscountPaisa) && (
        <TotalsRow label={t('print.totals.itemizedDiscount')} paisa={-totals.itemizedDiscountPaisa} />
      )}
      {totals && shown(totals.lineDiscountPaisa) && <TotalsRow label={t('print.totals.lineDiscount')} paisa={-totals.lineDiscountPaisa} />}

      <BillDiscountEntry
        kind={cart.invoiceDiscountKind}
        value={cart.invoiceDiscountValue}
        onChange={(kind, value) => onCart({ invoiceDiscountKind: kind, invoiceDiscountValue: value })}
      />
      {totals && shown(totals.invoiceDiscountPaisa) && <TotalsRow label={t('print.totals.invoiceDiscount')} paisa={-totals.invoiceDiscountPaisa} />}

      {coupons && (
        <CouponForm text={props.couponText} onText={props.onCouponText} applied={cart.couponCode} onApply={(code) => onCart({ couponCode: code })} />
      )}
      {totals && shown(totals.couponDiscountPaisa) && <TotalsRow label={t('print.totals.coupon')} paisa={-totals.couponDiscountPaisa} />}

      {loyalty && customerChosen && preview && preview.loyaltyPointsAvailable !== null && (
        <LoyaltyEntry
          available={preview.loyaltyPointsAvailable}
          redeem={cart.loyaltyPointsRedeem}
          onRedeem={(points) => onCart({ loyaltyPointsRedeem: points })}
        />
      )}
      {totals && shown(totals.loyaltyDiscountPaisa) && <TotalsRow label={t('print.totals.loyalty')} paisa={-totals.loyaltyDiscountPaisa} />}

      {settings.serviceChargesEnabled && (
        <Field id="service-charges" label={t('print.totals.serviceCharges')}>
          <AmountInput id="service-charges" optional value={cart.serviceChargesPaisa} onChange={(p) => onCart({ serviceChargesPaisa: p ?? 0 })} />
        </Field>
      )}
      {settings.shippingEnabled && (
        <Field id="shipping" label={t('print.totals.shipping')}>
          <AmountInput id="shipping" optional value={cart.shippingPaisa} onChange={(p) => onCart({ shippingPaisa: p ?? 0 })} />
        </Field>
      )}

      {gst && (
        <>
          <label className="flex items-center gap-2">
            <input type="checkbox" className="h-4 w-4" checked={cart.gstInvoice} onChange={(e) => onCart({ gstInvoice: e.target.checked })} />
            {t('pos.gstInvoice', { rate })}
          </label>
          {cart.gstInvoice && (
            <Field id="gst-no" label={t('pos.gstNo')}>
              <Input
                id="gst-no"
                placeholder={t('pos.gstNoHint')}
                value={cart.gstInvoiceNo}
                onChange={(e) => onCart({ gstInvoiceNo: e.target.value })}
              />
            </Field>
          )}
        </>
      )}
      {totals && totals.taxPaisa !== 0 && (
        <TotalsRow
          label={t(totals.taxInclusive ? 'print.totals.gstIncluded' : 'print.totals.gst', { rate })}
          paisa={totals.taxPaisa}
          muted={totals.taxInclusive}
        />
      )}
      {totals && totals.roundOffPaisa !== 0 && <TotalsRow label={t('print.totals.roundOff')} paisa={totals.roundOffPaisa} />}

      <div className="flex items-baseline justify-between gap-3 border-t pt-2">
        <span className="text-lg font-semibold">{t('print.totals.total')}</span>
        <span data-testid="pos-total" className={classNames('tabular text-3xl font-bold', previewLoading && 'opacity-50')}>
          {formatMoney(total)}
        </span>
      </div>

      {customerBalancePaisa !== null && (
        <>
          <TotalsRow label={t('pos.previousBalance')} paisa={customerBalancePaisa} />
          {credit && customerBalancePaisa > 0 && (
            <Field id="collect" label={t('pos.collectPrevious')}>
              <AmountInput id="collect" optional value={cart.collectPreviousPaisa} onChange={(p) => onCart({ collectPreviousPaisa: p ?? 0 })} />
            </Field>
          )}
          {preview && <TotalsRow label={t('pos.balanceAfter')} paisa={preview.balanceAfterPaisa} strong />}
        </>
      )}
      {loyalty && customerChosen && preview && preview.loyaltyPointsEarned > 0 && (
        <p className="text-sm text-success">{t('pos.pointsEarned', { count: preview.loyaltyPointsEarned })}</p>
      )}

      {exchange && <ExchangeFigures exchange={exchange} preview={preview} customerChosen={customerChosen} />}

      <PaymentPanel
        ref={ref}
        totalPaisa={total - (preview?.exchangeUsedPaisa ?? 0)}
        settled={preview?.payments ?? null}
        types={props.paymentTypes}
        split={props.split}
        onSplit={props.onSplit}
        tendered={props.tendered}
        onTendered={props.onTendered}
        creditAllowed={credit && customerChosen}
        promissoryDate={cart.promissoryDate}
        onPromissory={(date) => onCart({ promissoryDate: date })}
        today={props.today}
      />
    </section>
  );
}
