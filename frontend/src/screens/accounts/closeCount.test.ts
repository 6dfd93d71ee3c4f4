import { describe, expect, it } from 'vitest';

import { closeInput, countDigits, countedPaisa, differencePaisa, type CloseCount } from './closeCount';

const notes = [500000, 100000, 50000, 10000, 5000, 2000, 1000, 500, 200, 100];

describe('counting the drawer at the close', () => {
  it.each<[string, CloseCount, number | null]>([
    ['nothing typed', { counts: {}, total: null }, null],
    ['the total alone', { counts: {}, total: 950000 }, 950000],
    ['counts win over the total', { counts: { 500000: '2', 10000: '1' }, total: 950000 }, 1010000],
    ['emptied boxes bring the total back', { counts: { 500000: '', 10000: ' ' }, total: 950000 }, 950000],
    ['every box 0 counts an empty drawer', { counts: Object.fromEntries(notes.map((v) => [v, '0'])), total: 5 }, 0],
  ])('%s', (_name, count, counted) => {
    expect(countedPaisa(count, notes)).toBe(counted);
  });

  it('keeps digits only in a count box', () => {
    expect(countDigits('1a')).toBe('1');
    expect(countDigits(' 2,0x')).toBe('20');
  });

  it('shows short below, over at or above the expected cash, nothing while uncounted', () => {
    expect(differencePaisa(950000, 1000000)).toBe(-50000);
    expect(differencePaisa(1000000, 1000000)).toBe(0);
    expect(differencePaisa(null, 1000000)).toBeNull();
  });

  it('sends every configured note in order with counts, and no notes for a typed total', () => {
    const counted = closeInput({ counts: { 10000: '1', 500000: '2' }, total: 3 }, notes, '2026-10-09', 'late');
    expect(counted.countedPaisa).toBe(1010000);
    expect(counted.denominations?.map((d) => d.valuePaisa)).toEqual(notes);
    expect(counted.denominations?.reduce((s, d) => s + d.valuePaisa * d.count, 0)).toBe(counted.countedPaisa);
    expect(closeInput({ counts: {}, total: 950000 }, notes, '2026-10-09', '')).toEqual({
      businessDate: '2026-10-09',
      countedPaisa: 950000,
      denominations: null,
      note: '',
    });
  });
});
