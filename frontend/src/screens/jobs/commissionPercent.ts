// The labour commission is stored in basis points and typed as a percentage. The typed text is
// read digit by digit, so 12.345 % is exactly 1234.5 bp before rounding, never a float near it.

const PLAIN_NUMBER = /^(\d*)(?:\.(\d*))?$/;

/** Basis points as the shortest plain percentage: 1250 reads "12.5", 1000 reads "10". */
export function percentText(bp: number): string {
  const whole = Math.trunc(bp / 100);
  const cents = String(Math.abs(bp % 100))
    .padStart(2, '0')
    .replace(/0+$/, '');
  return cents ? `${whole}.${cents}` : String(whole);
}

/**
 * A typed percentage in whole basis points, rounded to the nearest (half up); an empty text is 0.
 * Null for anything that is not a plain number from 0 to 100.
 */
export function percentToBp(text: string): number | null {
  const m = PLAIN_NUMBER.exec(text.trim());
  if (!m || (m[1] === '' && (m[2] ?? '') === '' && text.trim() !== '')) return null;
  const whole = Number(m[1] || '0');
  const fraction = (m[2] ?? '').padEnd(3, '0');
  if (whole > 100 || (whole === 100 && /[1-9]/.test(fraction))) return null;
  const bp = whole * 100 + Number(fraction.slice(0, 2));
  return Number(fraction[2]) >= 5 ? bp + 1 : bp;
}
