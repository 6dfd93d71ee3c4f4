// What the order dialog records as arrived: one entry per order item, untouched entries standing
// for the whole remaining quantity with the batch and expiry written on the order line.

import type { PayNow, PoItemView, ReceiveInput } from '../../../bridge/bindings.gen';
import { formatQty, parseQty } from '../../../i18n/format';
import { splitSerials } from './purchaseLine';
import { remainingMilli } from './purchaseState';

export interface ReceiveEntry {
  qty: string;
  batchNo: string;
  expiryDate: string;
  serials: string;
}

export type ReceiveEntries = Record<number, ReceiveEntry>;

export function entryOf(entries: ReceiveEntries, item: PoItemView): ReceiveEntry {
  return entries[item.id] ?? { qty: formatQty(remainingMilli(item)), batchNo: item.batchNo, expiryDate: item.expiryDate ?? '', serials: '' };
}

export function receiveInputOf(items: readonly PoItemView[], entries: ReceiveEntries, close: boolean, pay: PayNow): ReceiveInput {
  return {
    lines: items.map((item) => {
      const entry = entryOf(entries, item);
      return {
        poItemId: item.id,
        qtyMilli: parseQty(entry.qty) ?? 0,
        batchNo: entry.batchNo,
        mfgDate: null,
        expiryDate: entry.expiryDate === '' ? null : entry.expiryDate,
        serials: splitSerials(entry.serials),
      };
    }),
    close,
    pay,
  };
}

export function cashPayment(amountPaisa: number | null): PayNow {
  return { amountPaisa: amountPaisa ?? 0, paymentTypeId: null, reference: '' };
}
