import { describe, expect, it } from 'vitest';

import type { TipRow } from '../../bridge/bindings.gen';
import { tipGroups } from './tipGroups';

const tip = (id: number, staffId: number, staff: string, amountPaisa: number): TipRow => ({
  id,
  invoiceId: id,
  invoiceNo: `INV-${id}`,
  businessDate: '2026-10-09',
  staffId,
  staff,
  amountPaisa,
  paidOutDate: null,
});

describe('unpaid tips by staff member', () => {
  it('gives one line per person with the count and sum, in arrival order', () => {
    expect(tipGroups([tip(1, 7, 'Aslam', 10000), tip(2, 9, 'Bilal', 2000), tip(3, 7, 'Aslam', 5000)])).toEqual([
      { staffId: 7, staff: 'Aslam', count: 2, amountPaisa: 15000 },
      { staffId: 9, staff: 'Bilal', count: 1, amountPaisa: 2000 },
    ]);
    expect(tipGroups([])).toEqual([]);
  });
});
