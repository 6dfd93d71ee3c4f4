import { describe, expect, it } from 'vitest';

import { fitsOf, listFilter } from './productFilter';

describe('product list filter', () => {
  it.each([
    [{ make: '  ', model: 'Corolla', year: '2015' }, null],
    [
      { make: ' Toyota ', model: ' Corolla ', year: '2015' },
      { make: 'Toyota', model: 'Corolla', year: 2015 },
    ],
    [
      { make: 'Toyota', model: '', year: '201' },
      { make: 'Toyota', model: '', year: null },
    ],
    [
      { make: 'Toyota', model: '', year: '20155' },
      { make: 'Toyota', model: '', year: null },
    ],
  ])('the Fits boxes %j send %j', (text, fits) => {
    expect(fitsOf(text)).toEqual(fits);
  });

  it('sends every field the search needs and no quick-sale switch', () => {
    const filter = listFilter({ q: 'oil', categoryId: 3, includeInactive: true, lowStock: false, limit: 200, fits: null });
    expect(filter).toEqual({ q: 'oil', categoryId: 3, kind: null, includeInactive: true, lowStock: false, limit: 200, offset: 0, fits: null });
    expect('quickSale' in filter).toBe(false);
  });
});
