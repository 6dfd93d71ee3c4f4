import { useTranslation } from 'react-i18next';

import { formatMoney } from '../../i18n/format';

export interface OpenAmountProps {
  /** The bill less the split payments: above 0 still open, below 0 paid too much. */
  open: number;
  creditAllowed: boolean;
}

/** What the split payments leave: on account, still to pay, too much, or fully paid. */
export function OpenAmount({ open, creditAllowed }: OpenAmountProps) {
  const { t } = useTranslation();
  if (open > 0 && creditAllowed) return <span className="text-sm">{t('pos.onAccount', { amount: formatMoney(open) })}</span>;
  if (open > 0) return <span className="text-sm font-bold text-destructive">{t('pos.stillToPay', { amount: formatMoney(open) })}</span>;
  if (open < 0) return <span className="text-sm">{t('pos.overpaid', { amount: formatMoney(-open) })}</span>;
  return <span className="text-sm">{t('pos.fullyPaid')}</span>;
}
