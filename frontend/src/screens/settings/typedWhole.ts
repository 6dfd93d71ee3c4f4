// Whole numbers typed into settings boxes. Only a text of digits is a number; what else a box
// holds reads as 0 where the field always has a value, or as "not set" where it is optional.

const digits = /^[0-9]+$/;

/** Digits give the number; any other text, empty included, 0. */
export function wholeOrZero(text: string): number {
  return digits.test(text) ? Number(text) : 0;
}

/** Digits give the number; any other text, empty included, null. */
export function wholeOrNull(text: string): number | null {
  return digits.test(text) ? Number(text) : null;
}
