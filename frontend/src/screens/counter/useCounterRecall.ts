import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import type { DraftLine, HeldBill, InvoiceSettings, PosLayout } from '../../bridge/bindings.gen';
import { heldPayload, readHeldBill } from './heldBill';
import type { CounterDraft } from './useCounterDraft';

export interface CounterRecallInput {
  bill: CounterDraft;
  layout: PosLayout;
  settings: InvoiceSettings;
  /** The chosen customer's name, which labels a held bill. */
  customerName: string | undefined;
  vehicleType: string | null;
  clearBill: () => void;
  say: (message: string | null) => void;
}

export interface CounterRecall {
  hold: () => Promise<void>;
  /** False when the held bill cannot be read back; the bill on the counter stays. */
  takeHeld: (bill: HeldBill) => boolean;
  repeat: () => Promise<void>;
}

/**
 * Bills put aside and brought back: the bill on hold (a correction is never held), a held bill
 * taken back, and the lines of the customer's last bill repeated.
 */
export function useCounterRecall({ bill, layout, settings, customerName, vehicleType, clearBill, say }: CounterRecallInput): CounterRecall {
  const { t } = useTranslation();
  const { cart } = bill;

  const hold = async () => {
    if (cart.lines.length === 0 || bill.correction) return;
    const label = customerName ?? (cart.walkinName.trim() || t('pos.heldDefault', { n: cart.lines.length }));
    try {
      await api.holdBill(label, heldPayload(cart, bill.split, bill.tendered));
    } catch {
      return;
    }
    say(t('pos.heldSaved', { label }));
    clearBill();
  };

  const takeHeld = (held: HeldBill): boolean => {
    const state = readHeldBill(held.payloadJson, layout, settings);
    if (!state) return false;
    bill.restore(state);
    say(null);
    return true;
  };

  const repeat = async () => {
    if (cart.customerId === null && cart.vehicleId === null) {
      say(t('pos.repeatNeedsCustomer'));
      return;
    }
    let lines: DraftLine[];
    try {
      lines = await api.repeatLast(cart.vehicleId, cart.customerId);
    } catch {
      return;
    }
    if (lines.length === 0) {
      say(t('pos.nothingToRepeat'));
      return;
    }
    bill.patchCart({ lines: lines.map((l) => (l.kind === 'package' && vehicleType ? { ...l, vehicleType } : l)) });
    say(null);
  };

  return { hold, takeHeld, repeat };
}
