import type { CloseDayInput, Denomination } from '../../bridge/bindings.gen';

/** What the close dialog holds: a count text per note value, and the total typed instead. */
export interface CloseCount {
  counts: Record<number, string>;
  total: number | null;
}

/** A count box keeps digits only. */
export function countDigits(typed: string): string {
  return typed.replace(/\D/g, '');
}

/** Counts win as soon as one box holds something; emptying them all brings the typed total back. */
export function countsUsed(count: CloseCount): boolean {
  return Object.values(count.counts).some((text) => text.trim() !== '');
}

function countOf(count: CloseCount, value: number): number {
  const text = count.counts[value] ?? '';
  return text === '' ? 0 : Number(text);
}

/** The counted cash in paisa, or null while nothing is counted or typed. */
export function countedPaisa(count: CloseCount, denominations: readonly number[]): number | null {
  if (!countsUsed(count)) return count.total;
  return denominations.reduce((sum, value) => sum + value * countOf(count, value), 0);
}

export function differencePaisa(counted: number | null, expected: number): number | null {
  return counted === null ? null : counted - expected;
}

/** The close as sent: with counts, every configured note in order, so they add up to the total. */
export function closeInput(count: CloseCount, denominations: readonly number[], businessDate: string, note: string): CloseDayInput {
  const notes: Denomination[] | null = countsUsed(count)
    ? denominations.map((valuePaisa) => ({ valuePaisa, count: countOf(count, valuePaisa) }))
    : null;
  return { businessDate, countedPaisa: countedPaisa(count, denominations) ?? 0, denominations: notes, note };
}
