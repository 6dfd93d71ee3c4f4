// @vitest-environment jsdom
import { cleanup, render } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import type { PartySummary } from '../bridge/bindings.gen';
import { invoiceView } from '../testing/invoiceView';
import { tableText } from '../testing/tableText';
import { PrintInvoiceDetails } from './PrintInvoiceDetails';

afterEach(cleanup);

const customer: PartySummary = {
  id: 5,
  name: 'Bilal Ahmed',
  companyName: 'Ahmed Traders',
  phone: '0321-7654321',
  address: '4 Mall Road, Lahore',
  cnic: '35202-1234567-1',
  ntn: '7654321-0',
  gstNumber: '03-00-9999',
  balancePaisa: 0,
};

const base = [
  ['No.', 'INV-00042'],
  ['Date', '09-10-2026 13:15'],
];

function detailsOf(...args: Parameters<typeof invoiceView>) {
  return (showCnic = false) => {
    const { container } = render(<PrintInvoiceDetails view={invoiceView(...args)} options={{ additionalCaption: null, showCnic }} />);
    return tableText(container.querySelector('table'));
  };
}

describe('PrintInvoiceDetails', () => {
  it.each([
    ['a walk-in without a name', detailsOf(), false, [['Customer', 'Walk-in customer']]],
    [
      'a walk-in with a typed name and phone',
      detailsOf({}, { walkinName: 'Usman', walkinPhone: '0333-1111111' }),
      true,
      [
        ['Customer', 'Usman'],
        ['Phone', '0333-1111111'],
      ],
    ],
    [
      'a customer on an ordinary invoice: no tax numbers or address, CNIC when asked',
      detailsOf({ customer }, { customerId: 5 }),
      true,
      [
        ['Customer', 'Bilal Ahmed · Ahmed Traders'],
        ['Phone', '0321-7654321'],
        ['CNIC', '35202-1234567-1'],
      ],
    ],
    [
      'a customer on a tax invoice without the CNIC',
      detailsOf({ customer }, { customerId: 5, isGstInvoice: true }),
      false,
      [
        ['Customer', 'Bilal Ahmed · Ahmed Traders'],
        ['Phone', '0321-7654321'],
        ['NTN', '7654321-0'],
        ['GST no.', '03-00-9999'],
        ['Address', '4 Mall Road, Lahore'],
      ],
    ],
  ])('%s', (_, details, showCnic, customerRows) => {
    expect(details(showCnic)).toEqual([...base, ...customerRows, ['Cashier', 'Sara Bibi']]);
  });

  it('prints the tax invoice number, vehicle, readings, staff and bay in order', () => {
    const rows = detailsOf(
      {
        vehicle: { id: 2, regNo: 'LEA-1234', make: 'Toyota', model: '', vehicleType: 'car' },
        salesPerson: 'Kamran',
        serviceMen: ['Asif', 'Javed'],
      },
      {
        gstInvoiceNo: 'GST-00007',
        odometerKm: 45210,
        nextDueKm: 50210,
        expectedVisitDate: '2027-01-09',
        dockStation: 2,
        createdByName: null,
      },
    )();
    expect(rows).toEqual([
      ['No.', 'INV-00042'],
      ['GST invoice no.', 'GST-00007'],
      ['Date', '09-10-2026 13:15'],
      ['Customer', 'Walk-in customer'],
      ['Vehicle', 'LEA-1234 · Toyota'],
      ['Odometer', '45,210 km'],
      ['Next change at', '50,210 km'],
      ['Expected visit', '09-01-2027'],
      ['Sales person', 'Kamran'],
      ['Served by', 'Asif, Javed'],
      ['Bay', '2'],
    ]);
  });

  it('leaves out a bay of 0', () => {
    expect(detailsOf({}, { dockStation: 0 })().map(([label]) => label)).not.toContain('Bay');
  });
});
