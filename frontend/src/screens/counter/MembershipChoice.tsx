import { useTranslation } from 'react-i18next';

import type { MembershipRow } from '../../bridge/bindings.gen';

export interface MembershipChoiceProps {
  memberships: readonly MembershipRow[];
  value: number | null;
  onChange: (membershipId: number | null) => void;
}

/** Whether a wash is paid for or taken from one of the customer's memberships. */
export function MembershipChoice({ memberships, value, onChange }: MembershipChoiceProps) {
  const { t } = useTranslation();
  return (
    <select
      aria-label={t('pos.useMembership')}
      className="mt-1 h-7 w-64 rounded border border-input bg-background text-xs"
      value={value ?? ''}
      onChange={(e) => onChange(e.target.value === '' ? null : Number(e.target.value))}
    >
      <option value="">{t('pos.payForWash')}</option>
      {memberships.map((m) => (
        <option key={m.id} value={m.id}>
          {t('pos.useMembershipOption', { plan: m.plan, left: m.washesLeft ?? '∞' })}
        </option>
      ))}
    </select>
  );
}
