import { describe, expect, it } from 'vitest';

import { classNames } from './classNames';

describe('classNames', () => {
  it.each<[unknown[], string]>([
    [['p-6 pt-0', false, null, 'px-2'], 'p-6 pt-0 px-2'],
    [['max-w-lg', 'max-w-2xl'], 'max-w-2xl'],
    [['px-4', undefined, 'px-3'], 'px-3'],
    [['bg-primary text-primary-foreground', 'bg-destructive'], 'text-primary-foreground bg-destructive'],
    [['text-base text-muted-foreground', 'text-sm'], 'text-muted-foreground text-sm'],
    [['border border-input', 'border-destructive'], 'border border-destructive'],
    [[['a', ['b']], { c: true, d: false }, 0], 'a b c'],
  ])('%j -> %j', (values, expected) => {
    expect(classNames(...(values as Parameters<typeof classNames>))).toBe(expected);
  });
});
