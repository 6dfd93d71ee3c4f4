// Decimal boxes that store whole numbers of a smaller unit (milli-units, basis points), read
// exactly from the digits so no binary fraction ever rounds a stored value the wrong way.

/**
 * The typed decimal times 10^scale, rounded half up; null when the text is not plain digits with
 * at most one full stop (signs and grouping included).
 */
export function scaledDecimal(text: string, scale: number): number | null {
  const m = /^(\d*)(?:\.(\d*))?$/.exec(text.trim());
  if (!m || (m[1] === '' && (m[2] ?? '') === '')) return null;
  const frac = m[2] ?? '';
  const kept = BigInt((m[1] || '0') + frac.slice(0, scale).padEnd(scale, '0'));
  const value = frac.length > scale && frac[scale] >= '5' ? kept + 1n : kept;
  return value > BigInt(Number.MAX_SAFE_INTEGER) ? null : Number(value);
}

/** A stored whole number shown as its decimal: 1250 at scale 2 reads "12.5". */
export function scaledText(value: number, scale: number): string {
  const unit = 10 ** scale;
  const sign = value < 0 ? '-' : '';
  const abs = Math.abs(value);
  const rest = String(abs % unit)
    .padStart(scale, '0')
    .replace(/0+$/, '');
  return sign + String(Math.floor(abs / unit)) + (rest ? '.' + rest : '');
}

/** "Numeric" boxes: blank is null, anything else the number its digits alone make (none: 0). */
export function digitsOrNull(text: string): number | null {
  if (text.trim() === '') return null;
  const digits = text.replace(/\D/g, '');
  return digits === '' ? 0 : Number(digits);
}

/** Boxes that keep digits alone as they are typed. */
export function digitsOnly(text: string): string {
  return text.replace(/\D/g, '');
}
