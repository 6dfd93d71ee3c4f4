import type { PaymentType } from '../../../bridge/bindings.gen';

/** The payment types a supplier can be paid with besides cash (which stands for no type). */
export function supplierPaymentTypes(types: readonly PaymentType[]): PaymentType[] {
  return types.filter((p) => p.isActive && p.code !== 'cash' && p.code !== 'store_credit');
}
