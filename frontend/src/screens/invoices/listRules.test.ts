import { describe, expect, it } from 'vitest';

import type { InvoiceRow } from '../../bridge/bindings.gen';
import { storedItem } from '../../testing/invoiceView';
import { netSalesPaisa } from './invoiceList';
import { pickListItems } from './pickList';
import { nextStatus, shownStatus } from './warrantyStatus';

const row = (totalPaisa: number, returnedPaisa: number, deleted = false) => ({ totalPaisa, returnedPaisa, deleted }) as InvoiceRow;

describe('invoice list rules', () => {
  it('sums net sales of the shown rows, net of returns and without deleted invoices', () => {
    expect(netSalesPaisa([row(100000, 0), row(50000, 20000), row(70000, 0, true)])).toBe(130000);
  });

  it('orders a pick list by rack, items without a rack last, then by name; goods only', () => {
    const items = [
      storedItem({ id: 1, description: 'Brake pads', rackLocation: 'B2' }),
      storedItem({ id: 2, description: 'Air filter', rackLocation: '' }),
      storedItem({ id: 3, description: 'Wiper', rackLocation: 'A1' }),
      storedItem({ id: 4, description: 'Oil change', kind: 'service' }),
      storedItem({ id: 5, description: 'Antifreeze', rackLocation: 'B2' }),
      storedItem({ id: 6, description: 'Zinc bolt', rackLocation: 'z9' }),
    ];
    expect(pickListItems(items).map((i) => i.id)).toEqual([3, 5, 1, 6, 2]);
  });

  it.each([
    ['active', 10, 'active', 'claimed'],
    ['active', -1, 'expired', 'claimed'],
    ['claimed', 10, 'claimed', 'active'],
    ['void', 10, 'void', null],
  ] as const)('a %s warranty with %i days left shows %s and its button sends %s', (status, daysLeft, shown, next) => {
    expect(shownStatus({ status, daysLeft })).toBe(shown);
    expect(nextStatus(status)).toBe(next);
  });
});
