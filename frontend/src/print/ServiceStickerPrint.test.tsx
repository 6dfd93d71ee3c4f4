// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import { invoiceView, storedItem } from '../testing/invoiceView';
import { shopView } from '../testing/printSettings';
import { tableText } from '../testing/tableText';
import { ServiceStickerPrint } from './ServiceStickerPrint';

afterEach(cleanup);

function sticker(...args: Parameters<typeof invoiceView>) {
  render(<ServiceStickerPrint view={invoiceView(...args)} shop={shopView()} />);
  const root = screen.getByTestId('service-sticker');
  return { root, rows: tableText(root.querySelector('table')) };
}

const labour = storedItem({ kind: 'service', description: 'Oil change labour' });

describe('ServiceStickerPrint', () => {
  it('prints the vehicle, the service, the first product and when it is due again', () => {
    const { root, rows } = sticker(
      {
        vehicle: { id: 2, regNo: 'LEA-1234', make: 'Toyota', model: 'Corolla', vehicleType: 'car' },
        items: [labour, storedItem({ id: 2, description: 'Engine oil 5W-30' }), storedItem({ id: 3, description: 'Oil filter' })],
      },
      { odometerKm: 45210, nextDueKm: 50210, expectedVisitDate: '2027-01-09' },
    );
    expect(root.textContent?.startsWith('Ali Autos0300-1234567')).toBe(true);
    expect(rows).toEqual([
      ['Vehicle', 'LEA-1234'],
      ['Serviced', '09-10-2026 · 45,210 km'],
      ['Oil / item', 'Engine oil 5W-30'],
      ['Next change at', '50,210 km'],
      ['or by', '09-01-2027'],
    ]);
  });

  it.each([
    [
      'with a product line',
      [labour, storedItem({ id: 2 })],
      [
        ['Serviced', '09-10-2026'],
        ['Oil / item', 'Engine oil 5W-30'],
      ],
    ],
    ['with only labour', [labour], [['Serviced', '09-10-2026']]],
  ])('without vehicle or next reading, %s, prints only the service lines', (_, items, rows) => {
    expect(sticker({ items }).rows).toEqual(rows);
  });
});
