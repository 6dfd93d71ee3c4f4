import { useTranslation } from 'react-i18next';

import type { DiscountKind } from '../../bridge/bindings.gen';
import { AmountInput } from '../../ui/AmountInput';
import { Label } from '../../ui/Label';
import { NativeSelect } from '../../ui/NativeSelect';
import { PercentBox } from './PercentBox';

export interface BillDiscountEntryProps {
  kind: DiscountKind;
  /** Paisa for "amount", basis points for "percent". */
  value: number;
  onChange: (kind: DiscountKind, value: number) => void;
}

const KINDS: DiscountKind[] = ['none', 'amount', 'percent'];

/**
 * The discount on the whole bill. The page sets no ceiling: the native side refuses a discount
 * above the bill or above what the user may give, and the preview says so.
 */
export function BillDiscountEntry({ kind, value, onChange }: BillDiscountEntryProps) {
  const { t } = useTranslation();
  return (
    <div className="grid grid-cols-[1fr_7.5rem_7rem] items-center gap-2">
      <Label htmlFor="inv-disc-kind">{t('pos.invoiceDiscount')}</Label>
      <NativeSelect id="inv-disc-kind" aria-label={t('pos.discountKind')} value={kind} onChange={(e) => onChange(e.target.value as DiscountKind, 0)}>
        {KINDS.map((k) => (
          <option key={k} value={k}>
            {t(`pos.discountKinds.${k}`)}
          </option>
        ))}
      </NativeSelect>
      {kind === 'amount' && (
        <AmountInput id="inv-disc" aria-label={t('pos.invoiceDiscount')} optional value={value} onChange={(p) => onChange(kind, p ?? 0)} />
      )}
      {kind === 'percent' && <PercentBox value={value} onChange={(bp) => onChange(kind, bp)} />}
    </div>
  );
}
