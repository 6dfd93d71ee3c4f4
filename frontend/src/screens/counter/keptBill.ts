// The bill on the counter while its user is on another screen: a cashier who goes to add the
// customer's GST number comes back to the same bill. It is kept in memory above the routes and, so
// that a reload of the page in a browser finds it too, in the window's session storage under the
// signed-in user. It lasts as long as the session in the page: the page forgets it whenever it
// shows no signed-in user (a sign-out, the idle lock, an ended session, a restart).

import { createContext, useContext } from 'react';

import type { InvoiceDraft } from '../../bridge/bindings.gen';
import type { ExchangeHandOver } from '../../lib/exchangeHandOver';
import type { PaymentMode } from './payment';
import type { Correction } from './useCounterDraft';

/** Everything of the bill that the cashier typed or chose, as the counter holds it. */
export interface KeptBill {
  cart: InvoiceDraft;
  correction: Correction | null;
  jobNo: string | null;
  exchange: ExchangeHandOver | null;
  settlement: string;
  split: PaymentMode;
  tendered: number | null;
  buyback: boolean;
  couponText: string;
}

export interface BillKeeper {
  /** The bill kept when the counter was last left, or null. */
  read: () => KeptBill | null;
  keep: (bill: KeptBill) => void;
}

/** Null outside the signed-in shell: the counter then keeps nothing. */
export const BillKeeperContext = createContext<BillKeeper | null>(null);

export function useBillKeeper(): BillKeeper | null {
  return useContext(BillKeeperContext);
}

const storageKey = 'tdm.counterBill';

/** The bill stored for this user, or null when there is none, another user's, or unreadable. */
export function readStoredBill(userId: number): KeptBill | null {
  try {
    const text = window.sessionStorage.getItem(storageKey);
    const stored: unknown = text === null ? null : JSON.parse(text);
    if (typeof stored !== 'object' || stored === null) return null;
    const { user, bill } = stored as { user?: unknown; bill?: Partial<KeptBill> };
    return user === userId && Array.isArray(bill?.cart?.lines) ? (bill as KeptBill) : null;
  } catch {
    return null;
  }
}

export function storeBill(userId: number, bill: KeptBill): void {
  try {
    window.sessionStorage.setItem(storageKey, JSON.stringify({ user: userId, bill }));
  } catch {
    // A window without storage keeps the bill in memory only.
  }
}

export function forgetStoredBill(): void {
  try {
    window.sessionStorage.removeItem(storageKey);
  } catch {
    // Nothing was stored.
  }
}
