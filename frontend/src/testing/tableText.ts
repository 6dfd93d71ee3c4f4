// Test support: what a printed table reads, row by row and cell by cell.

export function tableText(table: Element | null): string[][] {
  if (!(table instanceof HTMLTableElement)) throw new Error('not a table');
  return [...table.rows].map((row) => [...row.cells].map((cell) => cell.textContent ?? ''));
}
