/** The file name proposed for an export: the record kind and today's date in UTC, "products-2026-10-09.csv". */
export function csvFileName(name: string, now: Date): string {
  return `${name}-${now.toISOString().slice(0, 10)}.csv`;
}
