import { useTranslation } from 'react-i18next';

import { useTerm } from '../../app/useTerm';
import type { InvoiceDraft, VisitSummary } from '../../bridge/bindings.gen';
import { formatMoney } from '../../i18n/format';
import { Button } from '../../ui/Button';
import { classNames } from '../../ui/classNames';
import { Input } from '../../ui/Input';

export interface CustomerSectionProps {
  cart: InvoiceDraft;
  /** The chosen customer's visit summary once it is in. */
  visit: VisitSummary | null;
  onPick: () => void;
  onWalkin: () => void;
  onCart: (patch: Partial<InvoiceDraft>) => void;
}

/** Who the bill is for: a chosen customer with their balance, or a walk-in with an optional name and phone. */
export function CustomerSection({ cart, visit, onPick, onWalkin, onCart }: CustomerSectionProps) {
  const { t } = useTranslation();
  const term = useTerm();
  const customer = cart.customerId !== null ? visit?.customer : undefined;
  const balance = customer?.balancePaisa ?? 0;

  return (
    <section aria-label={term('customer')} className="flex flex-wrap items-center gap-3">
      <Button variant="outline" data-testid="pick-customer" onClick={onPick}>
        <span dir="auto">{customer?.name ?? t('pos.chooseCustomer', { customer: term('customer') })}</span>
        <kbd className="rounded border px-1 text-xs text-muted-foreground">F2</kbd>
      </Button>
      {cart.customerId !== null ? (
        <>
          {customer && <span className="font-mono text-sm">{customer.phone}</span>}
          {balance !== 0 && (
            <span className="text-sm">
              {t('pos.balance')}:{' '}
              <span className={classNames('font-semibold', balance > 0 ? 'text-destructive' : 'text-success')}>
                {formatMoney(balance)}
              </span>
            </span>
          )}
          <Button variant="ghost" size="sm" onClick={onWalkin}>
            {t('pos.walkin')}
          </Button>
        </>
      ) : (
        <>
          <Input
            className="w-48"
            aria-label={t('pos.walkinName')}
            placeholder={t('pos.walkinName')}
            value={cart.walkinName}
            onChange={(e) => onCart({ walkinName: e.target.value })}
          />
          <Input
            className="w-40"
            aria-label={t('pos.walkinPhone')}
            placeholder={t('pos.walkinPhone')}
            value={cart.walkinPhone}
            onChange={(e) => onCart({ walkinPhone: e.target.value })}
          />
        </>
      )}
    </section>
  );
}
