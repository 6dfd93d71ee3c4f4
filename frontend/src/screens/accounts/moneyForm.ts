import type { MoneyCategory, MoneyInput, MoneyKind, MoneyRow, PaymentType, Recurring } from '../../bridge/bindings.gen';

export const recurrences: readonly Recurring[] = ['none', 'daily', 'weekly', 'monthly', 'quarterly', 'yearly'];

/** The form of one expense or revenue entry; a payment type of null is cash. */
export interface MoneyForm {
  amountPaisa: number | null;
  categoryId: number | null;
  businessDate: string;
  paymentTypeId: number | null;
  description: string;
  reference: string;
  staffId: number | null;
  recurring: Recurring;
  reason: string;
}

/** Payment types offered besides cash: switched on, and neither cash itself nor store credit. */
export function otherPaymentTypes(types: readonly PaymentType[]): PaymentType[] {
  return types.filter((type) => type.isActive && type.code !== 'cash' && type.code !== 'store_credit');
}

export function activeCategories(categories: readonly MoneyCategory[]): MoneyCategory[] {
  return categories.filter((category) => category.isActive);
}

/** A new entry starts today, in cash, in the first active category; a row starts as it is stored. */
export function moneyForm(row: MoneyRow | null, today: string, categories: readonly MoneyCategory[], types: readonly PaymentType[]): MoneyForm {
  if (!row) {
    return {
      amountPaisa: null,
      categoryId: activeCategories(categories)[0]?.id ?? null,
      businessDate: today,
      paymentTypeId: null,
      description: '',
      reference: '',
      staffId: null,
      recurring: 'none',
      reason: '',
    };
  }
  // Rows carry the cash type's own id; the form shows cash as its first choice.
  const cashRow = types.some((type) => type.id === row.paymentTypeId && type.code === 'cash');
  return {
    amountPaisa: row.amountPaisa,
    categoryId: row.categoryId,
    businessDate: row.businessDate,
    paymentTypeId: cashRow ? null : row.paymentTypeId,
    description: row.description,
    reference: row.reference,
    staffId: row.staffId,
    recurring: row.recurring,
    reason: '',
  };
}

export function moneyInput(kind: MoneyKind, form: MoneyForm, categories: readonly MoneyCategory[]): MoneyInput {
  return {
    businessDate: form.businessDate,
    categoryId: form.categoryId ?? activeCategories(categories)[0]?.id ?? 0,
    amountPaisa: form.amountPaisa ?? 0,
    paymentTypeId: form.paymentTypeId,
    reference: form.reference,
    description: form.description,
    staffId: kind === 'expense' ? form.staffId : null,
    recurring: kind === 'expense' ? form.recurring : 'none',
  };
}

export function canSaveMoney(form: MoneyForm, correcting: boolean): boolean {
  return form.amountPaisa !== null && form.amountPaisa > 0 && form.categoryId !== null && (!correcting || form.reason.trim().length >= 3);
}
