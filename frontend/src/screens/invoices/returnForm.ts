// What a return or exchange sends, worked out from the quantities typed per item. Quantities are
// milli-units of the item's base unit, as the stored invoice keeps them.

import type { InvoiceView, PaymentType, RefundMethod, ReturnLine, StoredItem } from '../../bridge/bindings.gen';
import { parseQty } from '../../i18n/format';
import { isAllowedQty } from '../../ui/quantity';

const RETURNABLE_KINDS: readonly string[] = ['product', 'service', 'package'];

/** What is left to return of an item, in its base unit. */
export const leftMilli = (item: StoredItem): number => item.qtyMilli - item.returnedMilli;

/** Items that can still come back: goods, services and packages with something left. */
export function returnableItems(items: readonly StoredItem[]): StoredItem[] {
  return items.filter((i) => RETURNABLE_KINDS.includes(i.kind) && leftMilli(i) > 0);
}

/** True when the text can be sent for the item: empty, 0, or an allowed quantity up to what is left. */
export function isValidEntry(item: StoredItem, text: string): boolean {
  if (text.trim() === '') return true;
  const milli = parseQty(text);
  if (milli === null || milli < 0 || milli > leftMilli(item)) return false;
  return milli === 0 || isAllowedQty(milli, item.isFractional);
}

export interface ReturnEntries {
  /** The typed text per item id. */
  qty: Record<number, string>;
  /** The back-to-stock tick per item id; unset follows the item's kind. */
  restock: Record<number, boolean>;
}

/** Goods go back on the shelf unless unticked; services and packages never do by default. */
export const restockOf = (item: StoredItem, entries: ReturnEntries): boolean => entries.restock[item.id] ?? item.kind === 'product';

/** The lines to send: every item typed above 0, in the table's order. */
export function returnLines(items: readonly StoredItem[], entries: ReturnEntries): ReturnLine[] {
  return items.flatMap((item) => {
    const milli = parseQty(entries.qty[item.id] ?? '');
    return milli !== null && milli > 0 ? [{ invoiceItemId: item.id, qtyMilli: milli, restock: restockOf(item, entries) }] : [];
  });
}

export const anyInvalid = (items: readonly StoredItem[], entries: ReturnEntries): boolean =>
  items.some((item) => !isValidEntry(item, entries.qty[item.id] ?? ''));

/** What is owed comes off the account first; a walk-in sale can only be refunded in cash. */
export function startingRefundMethod(view: InvoiceView): RefundMethod {
  return view.invoice.customerId !== null && view.invoice.creditPaisa > 0 ? 'account' : 'cash';
}

/** The types a cash refund may be paid out by besides cash itself. */
export function payOutTypes(types: readonly PaymentType[]): PaymentType[] {
  return types.filter((p) => p.isActive && p.code !== 'cash' && p.code !== 'store_credit');
}

/** Anything left to return of the goods, services and packages on the invoice. */
export const canTakeBack = (view: InvoiceView): boolean => returnableItems(view.items).length > 0;
