import { Trash2 } from 'lucide-react';
import type { Ref } from 'react';
import { useTranslation } from 'react-i18next';

import type { PaymentLine, PaymentType } from '../../bridge/bindings.gen';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { Input } from '../../ui/Input';
import { NativeSelect } from '../../ui/NativeSelect';

export interface SplitPaymentRowProps {
  index: number;
  /** The type box takes the focus as the row appears. */
  focusType: boolean;
  line: PaymentLine;
  types: readonly PaymentType[];
  onChange: (line: PaymentLine) => void;
  onDelete: () => void;
}

/** One split payment: its type, its amount (an emptied box is 0) and a card or cheque reference. */
export function SplitPaymentRow({ ref, index, focusType, line, types, onChange, onDelete }: SplitPaymentRowProps & { ref?: Ref<HTMLInputElement> }) {
  const { t } = useTranslation();
  return (
    // The reference has a line of its own under the type and the amount: beside them in the side
    // column it had no room for its placeholder.
    <div className="grid grid-cols-[minmax(0,1fr)_8rem_auto] items-center gap-2">
      <NativeSelect
        aria-label={t('pos.paymentType')}
        autoFocus={focusType}
        value={line.paymentTypeId}
        onChange={(e) => onChange({ ...line, paymentTypeId: Number(e.target.value) })}
      >
        {types.map((type) => (
          <option key={type.id} value={type.id}>
            {type.name}
          </option>
        ))}
      </NativeSelect>
      <AmountInput
        ref={ref}
        id={`pay-${index}`}
        aria-label={t('pos.columns.amount')}
        optional
        value={line.amountPaisa}
        onChange={(paisa) => onChange({ ...line, amountPaisa: paisa ?? 0 })}
      />
      <Input
        className="col-span-2 col-start-1 row-start-2"
        aria-label={t('pos.reference')}
        placeholder={t('pos.reference')}
        dir="auto"
        value={line.reference}
        onChange={(e) => onChange({ ...line, reference: e.target.value })}
      />
      <Button variant="ghost" size="icon" className="col-start-3 row-start-1" aria-label={t('common.delete')} onClick={onDelete}>
        <Trash2 className="h-4 w-4" aria-hidden="true" />
      </Button>
    </div>
  );
}
