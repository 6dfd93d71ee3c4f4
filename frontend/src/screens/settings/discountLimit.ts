// A user's largest discount on one invoice: the kind and its limit as the edit dialog shows and
// reads it. Amounts are paisa, percentages basis points.

import type { AuthKind, DiscountLimitKind } from '../../bridge/bindings.gen';
import { moneyInputText, parseMoney } from '../../i18n/format';
import { bpToPercentText, percentToBp } from '../../lib/percent';

/** The text the limit box starts with: the stored value divided by 100, empty for no limit. */
export function limitText(kind: DiscountLimitKind, value: number): string {
  if (kind === 'amount') return moneyInputText(value);
  if (kind === 'percent') return bpToPercentText(value);
  return '';
}

/** The value to send, or null while the text is not a valid limit of its kind. */
export function limitValue(kind: DiscountLimitKind, text: string): number | null {
  if (kind === 'none') return 0;
  if (kind === 'amount') return parseMoney(text);
  const bp = percentToBp(text);
  return bp !== null && bp >= 0 && bp <= 10_000 ? bp : null;
}

/** A PIN of exactly four digits, or a password of at least six characters. */
export function secretAcceptable(kind: AuthKind, secret: string): boolean {
  return kind === 'pin' ? /^[0-9]{4}$/.test(secret) : secret.length >= 6;
}
