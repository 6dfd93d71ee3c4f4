// Percentages typed by the owner, read exactly into basis points (12.5 % is 1250). The text is
// read as a decimal, not through floating point, so 0.145 gives 15 and never 14.

/** Basis points of a typed percentage, rounded half up; null when the text is not a number. */
export function percentToBp(text: string): number | null {
  const m = /^(-?)(\d*)(?:[.,](\d*))?$/.exec(text.trim());
  if (!m || (m[2] === '' && (m[3] ?? '') === '')) return null;
  const whole = m[2] === '' ? 0 : Number(m[2]);
  const fraction = (m[3] ?? '').padEnd(3, '0');
  let bp = whole * 100 + Number(fraction.slice(0, 2));
  if (fraction[2] >= '5') bp += 1;
  if (!Number.isSafeInteger(bp)) return null;
  return m[1] === '-' && bp !== 0 ? -bp : bp;
}

/** Basis points as a plain percentage text: 1050 reads "10.5", 1200 reads "12". */
export function bpToPercentText(bp: number): string {
  const sign = bp < 0 ? '-' : '';
  const abs = Math.abs(Math.trunc(bp));
  const rest = abs % 100;
  const fraction = rest === 0 ? '' : '.' + String(rest).padStart(2, '0').replace(/0$/, '');
  return sign + String(Math.floor(abs / 100)) + fraction;
}
