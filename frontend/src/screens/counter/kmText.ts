/** A distance typed in whole kilometres: digits only, anything else (an emptied box too) is none. */
export function kmFromText(text: string): number | null {
  return /^[0-9]+$/.test(text) ? Number(text) : null;
}
