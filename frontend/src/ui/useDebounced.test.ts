// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import { useDebounced } from './useDebounced';

afterEach(() => vi.useRealTimers());

describe('useDebounced', () => {
  it('answers the first value at once and the last one 200 ms after the typing stops', () => {
    vi.useFakeTimers();
    const seen: string[] = [];
    const { rerender, result } = renderHook(
      ({ value }) => {
        const debounced = useDebounced(value);
        seen.push(debounced);
        return debounced;
      },
      { initialProps: { value: '' } },
    );
    expect(result.current).toBe('');
    for (const value of ['o', 'oi', 'oil', 'oil ', 'oil f']) {
      rerender({ value });
      act(() => vi.advanceTimersByTime(100));
    }
    expect(result.current).toBe('');
    act(() => vi.advanceTimersByTime(100));
    expect(result.current).toBe('oil f');
    expect(new Set(seen)).toEqual(new Set(['', 'oil f']));
  });
});
