import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import { queries } from '../../../bridge/queries';
import { NativeSelect } from '../../../ui/NativeSelect';
import { supplierPaymentTypes } from './paymentChoices';

export interface PaymentTypeSelectProps {
  id: string;
  value: number | null;
  onChange: (id: number | null) => void;
}

/** Cash (no type), then the shop's other active payment types. */
export function PaymentTypeSelect({ id, value, onChange }: PaymentTypeSelectProps) {
  const { t } = useTranslation();
  const types = useQuery(queries.paymentTypes());
  return (
    <NativeSelect id={id} value={value ?? ''} onChange={(e) => onChange(e.target.value === '' ? null : Number(e.target.value))}>
      <option value="">{t('returns.cash')}</option>
      {supplierPaymentTypes(types.data ?? []).map((p) => (
        <option key={p.id} value={p.id}>
          {p.name}
        </option>
      ))}
    </NativeSelect>
  );
}
