import { useState, type Ref } from 'react';
import { useTranslation } from 'react-i18next';

import type { PaymentLine, PaymentTotals, PaymentType } from '../../bridge/bindings.gen';
import { Button } from '../../ui/Button';
import { DateField } from '../../ui/DateField';
import { Field } from '../../ui/Field';
import { CashPart } from './CashPart';
import { OpenAmount } from './OpenAmount';
import type { PaymentMode } from './payment';
import { SplitPaymentRow } from './SplitPaymentRow';

export interface PaymentPanelProps {
  /** Due now: the bill total less the exchange credit it uses. */
  totalPaisa: number;
  /** The latest preview's payment figures, or null before the first one. */
  settled: PaymentTotals | null;
  types: readonly PaymentType[];
  split: PaymentMode;
  onSplit: (mode: PaymentMode) => void;
  tendered: number | null;
  onTendered: (paisa: number | null) => void;
  /** The rest of the bill may go on the customer's account. */
  creditAllowed: boolean;
  promissoryDate: string | null;
  onPromissory: (date: string | null) => void;
  /** The business date of today, the earliest promise. */
  today: string;
}

function defaultTypeId(active: readonly PaymentType[]): number {
  return (active.find((type) => type.code === 'cash') ?? active[0])?.id ?? 0;
}

/**
 * How the bill is paid now: all in cash with change, split by payment type, or all on account.
 * It only edits the counter's payment state; the native preview and save check the payments.
 * The reference reaches the amount box F4 focuses: cash received, else the first split amount.
 */
export function PaymentPanel({
  ref,
  totalPaisa,
  settled,
  types,
  split,
  onSplit,
  tendered,
  onTendered,
  creditAllowed,
  promissoryDate,
  onPromissory,
  today,
}: PaymentPanelProps & { ref?: Ref<HTMLInputElement> }) {
  const { t } = useTranslation();
  const active = types.filter((type) => type.isActive);
  const newRow = (amountPaisa: number): PaymentLine => ({
    paymentTypeId: defaultTypeId(active),
    amountPaisa: Math.max(amountPaisa, 0),
    reference: '',
  });
  // The row "Add payment" just added: its type box takes the focus as it appears.
  const [addedRow, setAddedRow] = useState<number | null>(null);
  const splitSum = (split ?? []).reduce((sum, line) => sum + line.amountPaisa, 0);
  const open = totalPaisa - splitSum;

  // A promise made for one way of paying does not carry over to another.
  const changeMode = (mode: PaymentMode) => {
    onSplit(mode);
    onPromissory(null);
    setAddedRow(null);
  };

  const modeButton = (label: string, on: boolean, mode: () => PaymentMode) => (
    <Button size="sm" variant={on ? 'default' : 'outline'} aria-pressed={on} onClick={() => changeMode(mode())}>
      {label}
    </Button>
  );

  return (
    <section aria-label={t('pos.payment')} className="grid gap-3">
      <div role="group" aria-label={t('pos.payment')} className="flex flex-wrap gap-2">
        {modeButton(t('pos.payCash'), split === null, () => null)}
        {modeButton(t('pos.paySplit'), split !== null && split.length > 0, () => [newRow(totalPaisa)])}
        {creditAllowed && modeButton(t('pos.payCredit'), split !== null && split.length === 0, () => [])}
      </div>

      {split === null ? (
        <CashPart ref={ref} totalPaisa={totalPaisa} tendered={tendered} onTendered={onTendered} />
      ) : (
        <div className="grid gap-2">
          {split.map((line, i) => (
            <SplitPaymentRow
              key={i}
              ref={i === 0 ? ref : undefined}
              index={i}
              focusType={i === addedRow}
              line={line}
              types={active}
              onChange={(changed) => onSplit(split.map((l, j) => (j === i ? changed : l)))}
              onDelete={() => onSplit(split.filter((_, j) => j !== i))}
            />
          ))}
          <div className="flex flex-wrap items-center justify-between gap-2">
            <Button
              size="sm"
              variant="outline"
              onClick={() => {
                setAddedRow(split.length);
                onSplit([...split, newRow(open)]);
              }}
            >
              {t('pos.addPayment')}
            </Button>
            <OpenAmount open={open} creditAllowed={creditAllowed} />
          </div>
        </div>
      )}

      {creditAllowed && settled !== null && settled.creditPaisa > 0 && (
        <Field id="promissory" label={t('pos.promissoryDate')}>
          <DateField id="promissory" min={today} value={promissoryDate ?? ''} onChange={(iso) => onPromissory(iso === '' ? null : iso)} />
        </Field>
      )}
    </section>
  );
}
