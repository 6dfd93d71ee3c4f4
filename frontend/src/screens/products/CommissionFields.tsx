import { useTranslation } from 'react-i18next';

import type { CommissionKind } from '../../bridge/bindings.gen';
import { scaledText } from '../../lib/decimalText';
import { AmountInput } from '../../ui/AmountInput';
import { Field } from '../../ui/Field';
import { MilliInput } from '../../ui/MilliInput';
import { NativeSelect } from '../../ui/NativeSelect';
import { percentBpOf } from './productForm';

export interface CommissionFieldsProps {
  idPrefix: string;
  kinds: readonly CommissionKind[];
  kind: CommissionKind;
  /** Paisa per unit for "fixed", basis points for "percent". */
  value: number;
  onChange: (kind: CommissionKind, value: number) => void;
  onValid?: (valid: boolean) => void;
}

/** The commission a sale pays: its kind (a change starts the value at 0) and a fixed amount or a percent of the margin. */
export function CommissionFields({ idPrefix, kinds, kind, value, onChange, onValid }: CommissionFieldsProps) {
  const { t } = useTranslation();
  const valueId = `${idPrefix}-commission-value`;
  return (
    <>
      <Field id={`${idPrefix}-commission`} label={t('products.commission')}>
        <NativeSelect id={`${idPrefix}-commission`} value={kind} onChange={(e) => onChange(e.target.value as CommissionKind, 0)}>
          {kinds.map((k) => (
            <option key={k} value={k}>
              {t(`products.commissionKinds.${k}`)}
            </option>
          ))}
        </NativeSelect>
      </Field>
      {kind === 'fixed' && (
        <Field id={valueId} label={t('products.commissionValue')}>
          <AmountInput id={valueId} value={value} onValid={onValid} onChange={(paisa) => onChange(kind, paisa ?? 0)} />
        </Field>
      )}
      {kind === 'percent' && (
        <Field id={valueId} label={`${t('products.commissionValue')} (%)`}>
          <MilliInput
            id={valueId}
            className="text-end tabular"
            value={value}
            show={(bp) => scaledText(bp, 2)}
            read={percentBpOf}
            onChange={(bp) => onChange(kind, bp)}
          />
        </Field>
      )}
    </>
  );
}
