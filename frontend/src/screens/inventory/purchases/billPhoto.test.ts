import { describe, expect, it } from 'vitest';

import { billPhotoRefusal } from './billPhoto';

describe('bill photo check', () => {
  // legend: type, size, refusal
  it.each<[string, number, string | null]>([
    ['image/png', 524_288, null],
    ['image/jpeg', 1, null],
    ['image/webp', 10_000, null],
    ['image/png', 524_289, 'errors.imageTooLarge'],
    ['image/gif', 10_000, 'errors.imageInvalid'],
    ['application/pdf', 10_000, 'errors.imageInvalid'],
  ])('%s of %d bytes', (type, size, refusal) => {
    expect(billPhotoRefusal({ type, size })).toBe(refusal);
  });
});
