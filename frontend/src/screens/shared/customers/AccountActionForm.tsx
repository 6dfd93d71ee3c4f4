import { useMutation, useQuery } from '@tanstack/react-query';
import { useState, type FormEvent } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../../../bridge/api';
import type { CustomerAccount, PaymentReceipt } from '../../../bridge/bindings.gen';
import { queries } from '../../../bridge/queries';
import { errorText } from '../../../bridge/result';
import { usePrintInvoice } from '../../../print/usePrintInvoice';
import { Alert } from '../../../ui/Alert';
import { AmountInput } from '../../../ui/AmountInput';
import { Button } from '../../../ui/Button';
import { DateField } from '../../../ui/DateField';
import { Field } from '../../../ui/Field';
import { Input } from '../../../ui/Input';
import { NativeSelect } from '../../../ui/NativeSelect';
import { TabBar } from '../../../ui/TabBar';
import {
  accountActions,
  actionReady,
  adjustInput,
  clearedForm,
  openingInput,
  paymentInput,
  startForm,
  type AccountAction,
  type ActionForm,
} from './accountAction';
import { asPrintedReceipt } from './printedReceipt';
import { useAccountRefresh } from './useAccountRefresh';

export interface AccountActionFormProps {
  customerId: number;
  /** Admins and managers book all four actions; everybody else only receives payments. */
  allActions: boolean;
}

type Stored = { kind: 'receipt'; receipt: PaymentReceipt } | { kind: 'account'; account: CustomerAccount };

/**
 * Books money outside a sale against the customer: a payment received, an advance paid back, an
 * opening balance or a correction. A receipt prints once its payment is stored; when only the
 * printing fails the form says so plainly, with its fields already cleared, so nobody takes the
 * same payment twice.
 */
export function AccountActionForm({ customerId, allActions }: AccountActionFormProps) {
  const { t } = useTranslation();
  const printer = usePrintInvoice();
  const refresh = useAccountRefresh(customerId);
  const [form, setForm] = useState<ActionForm>(startForm);
  const [printFailure, setPrintFailure] = useState<{ receipt: PaymentReceipt; error: string } | null>(null);
  const [printing, setPrinting] = useState(false);

  const paymentTypes = useQuery(queries.paymentTypes());
  const otherTypes = (paymentTypes.data ?? []).filter((type) => type.isActive && type.code !== 'cash' && type.code !== 'store_credit');

  const printReceipt = async (receipt: PaymentReceipt) => {
    setPrinting(true);
    setPrintFailure(null);
    try {
      await printer.paymentReceipt(asPrintedReceipt(receipt));
    } catch (e) {
      setPrintFailure({ receipt, error: errorText(t, e) });
    } finally {
      setPrinting(false);
    }
  };

  const send = useMutation({
    mutationFn: async (sent: ActionForm): Promise<Stored> => {
      switch (sent.action) {
        case 'receive':
          return { kind: 'receipt', receipt: await api.receivePayment(paymentInput(customerId, sent)) };
        case 'refund':
          return { kind: 'receipt', receipt: await api.refundAdvance(paymentInput(customerId, sent)) };
        case 'opening':
          return { kind: 'account', account: await api.addOpeningBalance(openingInput(customerId, sent)) };
        case 'adjust':
          return { kind: 'account', account: await api.adjustBalance(adjustInput(customerId, sent)) };
      }
    },
    onSuccess: async (stored) => {
      setForm(clearedForm);
      await refresh(stored.kind === 'account' ? stored.account : undefined);
      if (stored.kind === 'receipt') await printReceipt(stored.receipt);
    },
  });

  const busy = send.isPending || printing;
  const edit = (patch: Partial<ActionForm>) => {
    setForm((f) => ({ ...f, ...patch }));
    send.reset();
  };
  const choose = (action: AccountAction) => {
    setForm((f) => ({ ...f, action }));
    send.reset();
    setPrintFailure(null);
  };
  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (actionReady(form) && !busy) send.mutate(form);
  };

  const { action } = form;
  const pays = action === 'receive' || action === 'refund';
  return (
    <section data-testid="account-action" className="flex flex-col gap-3 rounded-md border p-4">
      {allActions && (
        <TabBar
          label={t('money.account')}
          tabs={accountActions.map((id) => ({ id, label: t(`money.actions.${id}`) }))}
          value={action}
          onChange={(id) => choose(id as AccountAction)}
        />
      )}
      <form onSubmit={submit} className="grid items-end gap-3 sm:grid-cols-2 lg:grid-cols-4">
        {(action === 'opening' || action === 'adjust') && (
          <Field id="acct-direction" label={t('money.direction')}>
            <NativeSelect id="acct-direction" value={form.direction} onChange={(e) => edit({ direction: e.target.value as 'more' | 'less' })}>
              <option value="more">{t(action === 'opening' ? 'money.theyOwed' : 'money.oweMore')}</option>
              <option value="less">{t(action === 'opening' ? 'money.weOwed' : 'money.oweLess')}</option>
            </NativeSelect>
          </Field>
        )}
        <Field id="acct-amount" label={t('ledger.amount')}>
          <AmountInput id="acct-amount" autoFocus optional value={form.amount} onChange={(amount) => edit({ amount })} />
        </Field>
        {pays && (
          <>
            <Field id="acct-type" label={t('pos.paymentType')}>
              <NativeSelect
                id="acct-type"
                value={form.paymentTypeId ?? ''}
                onChange={(e) => edit({ paymentTypeId: e.target.value === '' ? null : Number(e.target.value) })}
              >
                <option value="">{t('returns.cash')}</option>
                {otherTypes.map((type) => (
                  <option key={type.id} value={type.id}>
                    {type.name}
                  </option>
                ))}
              </NativeSelect>
            </Field>
            <Field id="acct-reference" label={t('pos.reference')}>
              <Input id="acct-reference" value={form.reference} onChange={(e) => edit({ reference: e.target.value })} />
            </Field>
          </>
        )}
        {action === 'opening' && (
          <Field id="acct-asof" label={t('money.asOf')}>
            <DateField id="acct-asof" value={form.asOf} onChange={(iso) => edit({ asOf: iso })} />
          </Field>
        )}
        <Field id="acct-note" label={t(action === 'adjust' ? 'reason.label' : 'pos.notes')}>
          <Input id="acct-note" dir="auto" value={form.note} onChange={(e) => edit({ note: e.target.value })} />
        </Field>
        <Button
          type="submit"
          data-testid="account-submit"
          disabled={!actionReady(form) || busy}
          className="sm:col-span-2 lg:col-span-4 lg:justify-self-end"
        >
          {t(`money.submit.${action}`)}
        </Button>
      </form>
      {send.isError && <Alert variant="destructive">{errorText(t, send.error)}</Alert>}
      {printFailure && (
        <Alert data-testid="print-failed" className="flex flex-wrap items-center gap-3">
          <span className="flex-1">{t('customerAccount.savedNotPrinted', { error: printFailure.error })}</span>
          <Button size="sm" variant="outline" disabled={printing} onClick={() => void printReceipt(printFailure.receipt)}>
            {t('customerAccount.printAgain')}
          </Button>
        </Alert>
      )}
    </section>
  );
}
