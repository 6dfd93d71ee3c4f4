import { useTranslation } from 'react-i18next';

import type { PaymentType, RefundMethod } from '../../bridge/bindings.gen';
import { Field } from '../../ui/Field';
import { NativeSelect } from '../../ui/NativeSelect';
import { payOutTypes } from './returnForm';

export interface RefundChoiceProps {
  hasCustomer: boolean;
  method: RefundMethod;
  paymentTypeId: number | null;
  paymentTypes: readonly PaymentType[];
  onMethod: (method: RefundMethod) => void;
  onPaymentType: (id: number | null) => void;
}

/** How the refund goes back: in cash (or another way of paying out), off the account, or as store credit. */
export function RefundChoice({ hasCustomer, method, paymentTypeId, paymentTypes, onMethod, onPaymentType }: RefundChoiceProps) {
  const { t } = useTranslation();
  const methods: RefundMethod[] = hasCustomer ? ['cash', 'account', 'store_credit'] : ['cash'];
  return (
    <div className="grid grid-cols-2 gap-4">
      <Field id="refund-method" label={t('returns.method')} hint={hasCustomer ? undefined : t('returns.walkinCashOnly')}>
        <NativeSelect id="refund-method" value={method} onChange={(e) => onMethod(e.target.value as RefundMethod)}>
          {methods.map((m) => (
            <option key={m} value={m}>
              {t(`print.refundMethods.${m}`)}
            </option>
          ))}
        </NativeSelect>
      </Field>
      {method === 'cash' && (
        <Field id="refund-paid-by" label={t('returns.paidBy')}>
          <NativeSelect
            id="refund-paid-by"
            value={paymentTypeId ?? ''}
            onChange={(e) => onPaymentType(e.target.value === '' ? null : Number(e.target.value))}
          >
            <option value="">{t('returns.cash')}</option>
            {payOutTypes(paymentTypes).map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </NativeSelect>
        </Field>
      )}
    </div>
  );
}
