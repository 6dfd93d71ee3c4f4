import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { queryKeys } from '../../bridge/queryKeys';
import { errorText } from '../../bridge/result';
import { formatMoney } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { AmountInput } from '../../ui/AmountInput';
import { Button } from '../../ui/Button';
import { NativeSelect } from '../../ui/NativeSelect';

/** The staff tips given on one invoice, and a new one; shown only where the shop has staff. */
export function InvoiceTips({ invoiceId }: { invoiceId: number }) {
  const { t } = useTranslation();
  const client = useQueryClient();
  const staff = useQuery(queries.staff(false));
  const tips = useQuery(queries.tips(invoiceId));
  const active = (staff.data ?? []).filter((s) => s.data.isActive);
  const [chosen, setChosen] = useState<number | null>(null);
  const [amount, setAmount] = useState<number | null>(null);
  const staffId = chosen ?? active[0]?.id ?? null;

  const add = useMutation({
    mutationFn: (tip: { staffId: number; amountPaisa: number }) => api.addTip(invoiceId, tip.staffId, tip.amountPaisa),
    onSuccess: (rows) => {
      client.setQueryData(queryKeys.tips(invoiceId), rows);
      setAmount(null);
    },
  });

  if (active.length === 0) return null;
  return (
    <div className="grid gap-2 rounded-md border p-3" data-testid="invoice-tips">
      <div className="flex flex-wrap items-center gap-2">
        <span className="font-semibold">{t('money.tips')}</span>
        {(tips.data ?? []).map((tip) => (
          <span key={tip.id} className="rounded-full bg-muted px-3 py-1 text-sm">
            <span dir="auto">{tip.staff}</span> {formatMoney(tip.amountPaisa)}
            {tip.paidOutDate && ` · ${t('money.paidOut')}`}
          </span>
        ))}
      </div>
      <div className="flex flex-wrap items-center gap-2">
        <NativeSelect aria-label={t('money.tipFor')} className="w-56" value={staffId ?? ''} onChange={(e) => setChosen(Number(e.target.value))}>
          {active.map((s) => (
            <option key={s.id} value={s.id}>
              {s.data.name}
            </option>
          ))}
        </NativeSelect>
        <AmountInput
          id={`tip-${invoiceId}`}
          optional
          className="w-36"
          aria-label={t('money.tipAmount')}
          placeholder={t('money.tipAmount')}
          value={amount}
          onChange={setAmount}
        />
        <Button
          variant="outline"
          disabled={amount === null || amount <= 0 || add.isPending}
          onClick={() => add.mutate({ staffId: staffId as number, amountPaisa: amount as number })}
        >
          {t('money.addTip')}
        </Button>
      </div>
      {add.isError && <Alert variant="destructive">{errorText(t, add.error)}</Alert>}
    </div>
  );
}
