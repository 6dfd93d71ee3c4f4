import { describe, expect, it } from 'vitest';

import { regionalDefaults } from '../../i18n/regional';
import { cardsByColumn } from './jobColumns';
import { jobRow } from './jobTestKit';
import { promisedWhen } from './promisedWhen';

describe('the board rows', () => {
  it('puts each card in the column of its status, delivered and cancelled both in done, keeping the order', () => {
    const rows = [
      jobRow({ id: 1, status: 'ready' }),
      jobRow({ id: 2, status: 'open' }),
      jobRow({ id: 3, status: 'cancelled' }),
      jobRow({ id: 4, status: 'in_progress' }),
      jobRow({ id: 5, status: 'open' }),
      jobRow({ id: 6, status: 'delivered' }),
      jobRow({ id: 7, status: 'no_such_status' }),
    ];
    const ids = Object.fromEntries(Object.entries(cardsByColumn(rows)).map(([column, jobs]) => [column, jobs.map((j) => j.id)]));
    expect(ids).toEqual({ open: [2, 5], in_progress: [4], ready: [1], done: [3, 6] });
  });

  it.each([
    ['2026-10-09T14:30', 'DD-MM-YYYY', '09-10-2026 14:30'],
    ['2026-10-09T14:30', 'MM/DD/YYYY', '10/09/2026 14:30'],
    ['2026-10-09T14:30:59', 'DD-MM-YYYY', '09-10-2026 14:30'],
    ['2026-10-09', 'DD-MM-YYYY', '09-10-2026'],
  ])('shows the promised time %s (%s) as "%s"', (promisedAt, dateFormat, shown) => {
    expect(promisedWhen(promisedAt, { ...regionalDefaults, dateFormat })).toBe(shown);
  });
});
