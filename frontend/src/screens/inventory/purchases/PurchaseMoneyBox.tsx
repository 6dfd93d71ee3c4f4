import { useTranslation } from 'react-i18next';

import { errorText } from '../../../bridge/result';
import { Alert } from '../../../ui/Alert';
import { AmountInput } from '../../../ui/AmountInput';
import { Button } from '../../../ui/Button';
import { CheckRow } from '../../../ui/CheckRow';
import { Field } from '../../../ui/Field';
import type { PoActions } from './purchaseState';

export interface PurchaseMoneyBoxProps {
  actions: PoActions;
  amount: number | null;
  onAmount: (paisa: number | null) => void;
  close: boolean;
  onClose: (close: boolean) => void;
  busy: boolean;
  onReceive: () => void;
  onPay: () => void;
  error: unknown;
}

/** Receiving what arrived (paying with it), or paying what is still due on goods already here. */
export function PurchaseMoneyBox({ actions, amount, onAmount, close, onClose, busy, onReceive, onPay, error }: PurchaseMoneyBoxProps) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-3 rounded-md border p-4">
      {actions.payNow && (
        <Field id="po-pay-now" label={t('purchases.payNow')}>
          <AmountInput id="po-pay-now" optional value={amount} onChange={onAmount} />
        </Field>
      )}
      {actions.receive ? (
        <>
          <CheckRow id="po-close" label={t('purchases.closeOrder')} checked={close} onChange={onClose} />
          <Button data-testid="receive" disabled={busy} onClick={onReceive}>
            {t('purchases.receive')}
          </Button>
        </>
      ) : (
        <Button disabled={busy || amount === null || amount === 0} onClick={onPay}>
          {t('ledger.pay')}
        </Button>
      )}
      {error != null && <Alert variant="destructive">{errorText(t, error)}</Alert>}
    </div>
  );
}
