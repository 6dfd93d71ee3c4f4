import { useTranslation } from 'react-i18next';

import type { CustomerAccount } from '../../../bridge/bindings.gen';
import { formatMoney } from '../../../i18n/format';

/** What the customer owes (red), holds in advance (green) or that nothing is owed; and the limit. */
export function AccountBalance({ account }: { account: CustomerAccount }) {
  const { t } = useTranslation();
  const balance = account.balancePaisa;
  return (
    <p data-testid="account-balance" className="text-lg">
      {balance > 0 && <span className="font-semibold text-destructive">{t('money.owes', { amount: formatMoney(balance) })}</span>}
      {balance < 0 && <span className="font-semibold text-success">{t('money.advance', { amount: formatMoney(-balance) })}</span>}
      {balance === 0 && <span>{t('money.settled')}</span>}
      {account.creditLimitPaisa !== null && (
        <span className="text-muted-foreground">
          {' · '}
          {t('money.limit', { amount: formatMoney(account.creditLimitPaisa) })}
        </span>
      )}
    </p>
  );
}
