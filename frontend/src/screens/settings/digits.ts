/** Only the ASCII digits of typed or pasted text. */
export function digitsOnly(text: string): string {
  return text.replace(/[^0-9]/g, '');
}

/** A digits-only text as a whole number; an empty text is 0. */
export function wholeNumber(text: string): number {
  const digits = digitsOnly(text);
  return digits === '' ? 0 : Number(digits);
}
