import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import type { DiscountLimitKind } from '../../../bridge/bindings.gen';
import { bpToPercentText } from '../../../lib/percent';
import { AmountInput } from '../../../ui/AmountInput';
import { Input } from '../../../ui/Input';
import { Label } from '../../../ui/Label';
import { NativeSelect } from '../../../ui/NativeSelect';
import { percentValue } from './customerForm';

export interface DiscountFieldProps {
  kind: DiscountLimitKind;
  /** Paisa for "amount", basis points for "percent". */
  value: number;
  onKind: (kind: DiscountLimitKind) => void;
  onValue: (value: number) => void;
}

const KINDS: DiscountLimitKind[] = ['none', 'amount', 'percent'];

/** The customer's usual discount: its kind, then an amount or a percentage box. */
export function DiscountField({ kind, value, onKind, onValue }: DiscountFieldProps) {
  const { t } = useTranslation();
  return (
    <div className="flex flex-col gap-1.5">
      <Label htmlFor="c-discountKind">{t('customers.discount')}</Label>
      <div className="flex gap-2">
        <NativeSelect
          id="c-discountKind"
          className={kind === 'none' ? undefined : 'w-1/2'}
          value={kind}
          onChange={(e) => onKind(e.target.value as DiscountLimitKind)}
        >
          {KINDS.map((k) => (
            <option key={k} value={k}>
              {t(`customers.discountKinds.${k}`)}
            </option>
          ))}
        </NativeSelect>
        {kind === 'amount' && (
          <AmountInput
            id="c-maxDiscountValue"
            aria-label={t('customers.discountKinds.amount')}
            className="w-1/2"
            optional
            value={value}
            onChange={(paisa) => onValue(paisa ?? 0)}
          />
        )}
        {kind === 'percent' && <PercentText key="percent" value={value} onValue={onValue} />}
      </div>
    </div>
  );
}

function PercentText({ value, onValue }: { value: number; onValue: (bp: number) => void }) {
  const { t } = useTranslation();
  // The typed text stays as typed ("12." while typing 12.5); the value follows it.
  const [text, setText] = useState(() => bpToPercentText(value));
  return (
    <Input
      id="c-maxDiscountValue"
      aria-label={t('customers.discountKinds.percent')}
      inputMode="decimal"
      className="w-1/2 text-end tabular"
      value={text}
      onChange={(e) => {
        setText(e.target.value);
        onValue(percentValue(e.target.value));
      }}
    />
  );
}
