// Percentages typed by the owner, taken as numbers the way the page reads any typed number
// (" 12.5 ", "1e1"); a comma is no decimal mark here, so "12,5" is not a number. The result is in
// whole basis points (12.5 % is 1250).

/**
 * Basis points of a typed percentage, rounded to the nearest (halves upward); null when the text
 * is blank, not a finite number, or too large to count exactly.
 */
export function percentToBp(text: string): number | null {
  if (text.trim() === '') return null;
  const percent = Number(text);
  if (!Number.isFinite(percent)) return null;
  // Cut to 15 significant digits before rounding: 0.145 times 100 comes out as 14.4999… in
  // binary, not the 14.5 the owner meant.
  const bp = Math.round(Number((percent * 100).toPrecision(15)));
  return Number.isSafeInteger(bp) ? bp : null;
}

/** Basis points as a plain percentage text: 1050 reads "10.5", 1200 reads "12". */
export function bpToPercentText(bp: number): string {
  const sign = bp < 0 ? '-' : '';
  const abs = Math.abs(Math.trunc(bp));
  const rest = abs % 100;
  const fraction = rest === 0 ? '' : '.' + String(rest).padStart(2, '0').replace(/0$/, '');
  return sign + String(Math.floor(abs / 100)) + fraction;
}
