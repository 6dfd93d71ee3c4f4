/** Points typed for a manual adjustment: digits with one optional leading minus, never 0; else null. */
export function pointsOf(text: string): number | null {
  if (!/^-?[0-9]+$/.test(text)) return null;
  const points = Number(text);
  return points === 0 || !Number.isSafeInteger(points) ? null : points;
}
