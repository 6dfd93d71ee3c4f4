// The notes and coins counted at day close, as the region form shows and reads them: amounts
// separated by spaces, in the edited record's own number format.

import type { RegionalSettings } from '../../../bridge/bindings.gen';
import { moneyInputText, parseMoney } from '../../../i18n/format';

/** The record's notes and coins as editable amounts, separated by single spaces. */
export function denominationsText(r: RegionalSettings): string {
  return r.cashDenominations.map((d) => moneyInputText(d, r)).join(' ');
}

/** Minor units without repeats, largest first; null when any piece is not an amount above zero. */
export function parseDenominations(text: string, r: RegionalSettings): number[] | null {
  const pieces = text.split(/[\s;]+/).filter((p) => p !== '');
  if (pieces.length === 0) return null;
  const values: number[] = [];
  for (const piece of pieces) {
    const value = parseMoney(piece, r);
    if (value === null || value <= 0) return null;
    values.push(value);
  }
  return [...new Set(values)].sort((a, b) => b - a);
}
