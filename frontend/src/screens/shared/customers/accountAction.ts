// The account dialog's action form: what it holds, when it may be sent, and the records it sends.
// Opening balances and adjustments are typed as positive amounts with a direction; the sign is
// put on here, as the commands take one signed amount.

import type { AdjustBalanceInput, OpeningInput, PaymentInput } from '../../../bridge/bindings.gen';

export type AccountAction = 'receive' | 'refund' | 'opening' | 'adjust';

export const accountActions: readonly AccountAction[] = ['receive', 'refund', 'opening', 'adjust'];

export interface ActionForm {
  action: AccountAction;
  /** Paisa, null while the box is empty. */
  amount: number | null;
  /** Opening: they owed the shop / had an advance. Adjust: they owe more / less. */
  direction: 'more' | 'less';
  /** null is cash. */
  paymentTypeId: number | null;
  reference: string;
  /** The reason of an adjustment, a note otherwise. */
  note: string;
  /** "YYYY-MM-DD", empty until chosen. */
  asOf: string;
}

export const startForm: ActionForm = {
  action: 'receive',
  amount: null,
  direction: 'more',
  paymentTypeId: null,
  reference: '',
  note: '',
  asOf: '',
};

const MIN_REASON = 3;

/** Whether the form may be sent: an amount that is not 0, and the action's own required parts. */
export function actionReady(form: ActionForm): boolean {
  if (form.amount === null || form.amount === 0) return false;
  if (form.action === 'opening') return form.asOf !== '';
  if (form.action === 'adjust') return form.note.trim().length >= MIN_REASON;
  return true;
}

const signed = (form: ActionForm) => {
  const amount = form.amount ?? 0;
  return form.direction === 'less' ? -amount : amount;
};

export function paymentInput(customerId: number, form: ActionForm): PaymentInput {
  return {
    customerId,
    amountPaisa: form.amount ?? 0,
    paymentTypeId: form.paymentTypeId,
    reference: form.reference,
    note: form.note,
  };
}

export function openingInput(customerId: number, form: ActionForm): OpeningInput {
  return { customerId, amountPaisa: signed(form), asOfDate: form.asOf, note: form.note };
}

export function adjustInput(customerId: number, form: ActionForm): AdjustBalanceInput {
  return { customerId, amountPaisa: signed(form), reason: form.note };
}

/** The form after a stored change: the amount and texts go, the choices stay for the next one. */
export function clearedForm(form: ActionForm): ActionForm {
  return { ...form, amount: null, reference: '', note: '' };
}
