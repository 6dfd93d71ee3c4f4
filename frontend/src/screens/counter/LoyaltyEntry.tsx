import { useTranslation } from 'react-i18next';

import { Input } from '../../ui/Input';

export interface LoyaltyEntryProps {
  available: number;
  /** Whole points to spend on this bill; 0 or absent = none. */
  redeem: number | undefined;
  onRedeem: (points: number) => void;
}

/** The customer's points and how many of them this bill spends; anything but digits spends none. */
export function LoyaltyEntry({ available, redeem, onRedeem }: LoyaltyEntryProps) {
  const { t } = useTranslation();
  return (
    <div data-testid="loyalty" className="grid grid-cols-[1fr_7rem] items-center gap-2">
      <span className="text-sm">{t('pos.pointsAvailable', { count: available })}</span>
      <Input
        inputMode="numeric"
        aria-label={t('pos.usePoints')}
        placeholder={t('pos.usePoints')}
        className="text-end tabular"
        value={redeem ? String(redeem) : ''}
        onChange={(e) => onRedeem(/^\d+$/.test(e.target.value) ? Number(e.target.value) : 0)}
      />
    </div>
  );
}
