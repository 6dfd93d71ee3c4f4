import type { Ref } from 'react';
import { useTranslation } from 'react-i18next';

import { formatMoney } from '../../i18n/format';
import { AmountInput } from '../../ui/AmountInput';
import { classNames } from '../../ui/classNames';
import { Field } from '../../ui/Field';
import { changeDue } from './payment';

export interface CashPartProps {
  totalPaisa: number;
  tendered: number | null;
  onTendered: (paisa: number | null) => void;
}

/** Cash received and the change to give; "Not enough" once some cash is typed that does not cover the bill. */
export function CashPart({ ref, totalPaisa, tendered, onTendered }: CashPartProps & { ref?: Ref<HTMLInputElement> }) {
  const { t } = useTranslation();
  const change = changeDue(tendered, totalPaisa);
  return (
    <div className="grid grid-cols-2 items-end gap-3">
      <Field id="tendered" label={t('pos.tendered')}>
        <AmountInput ref={ref} id="tendered" optional value={tendered} onChange={onTendered} />
      </Field>
      <div aria-live="polite" className="grid gap-1 text-end">
        <span className="text-sm font-medium">{t('pos.change')}</span>
        <span data-testid="change" className={classNames('tabular text-2xl font-bold', change === null && 'text-muted-foreground')}>
          {change !== null ? formatMoney(change) : tendered !== null ? t('pos.tenderedShort') : '—'}
        </span>
      </div>
    </div>
  );
}
