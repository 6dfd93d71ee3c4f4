import type { ProductRow } from '../bridge/bindings.gen';

/**
 * The row a typed or scanned code means: an exact barcode, else an item code equal to it ignoring
 * case, else the best-ranked row; none when there are no rows.
 */
export function pickExactMatch(rows: readonly ProductRow[], code: string): ProductRow | null {
  const lower = code.toLowerCase();
  const exact = rows.find((r) => r.barcode === code || r.code.toLowerCase() === lower);
  return exact ?? rows[0] ?? null;
}
