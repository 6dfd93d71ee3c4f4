// The item box's entry form: a quantity typed before the code with a star or an x between them
// ("3*A100", "2.5 x oil"), so a cashier can add several units in one go.

import { parseQty } from '../i18n/format';

export interface QtyCode {
  qtyMilli: number;
  code: string;
}

const QTY_FORM = /^\s*(\d+(?:\.\d{1,3})?)\s*[*xX]\s*(\S[\s\S]*)$/;

/**
 * Splits the typed text into a quantity (one unit when none is given) and the code to look up.
 * A zero quantity is no quantity form: the whole text is then the code, so nothing is added as 0.
 */
export function parseQtyCode(text: string): QtyCode {
  const m = QTY_FORM.exec(text);
  if (m) {
    const qty = parseQty(m[1]);
    if (qty !== null && qty > 0) return { qtyMilli: qty, code: m[2].trimEnd() };
  }
  return { qtyMilli: 1000, code: text.trim() };
}
