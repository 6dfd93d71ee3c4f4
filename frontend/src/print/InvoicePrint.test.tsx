// @vitest-environment jsdom
import { cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import type { InvoiceView } from '../bridge/bindings.gen';
import { invoiceView, storedItem } from '../testing/invoiceView';
import { shopView } from '../testing/printSettings';
import { tableText } from '../testing/tableText';
import { InvoicePrint, type InvoiceSheetSize } from './InvoicePrint';

afterEach(cleanup);

const options = { additionalCaption: null, showCnic: false };
const logo = 'data:image/png;base64,iVBORw0KGgo=';

// Three lines: one 100 rupees below its unit price (2 at 1,000 for 1,900, none of it a typed
// line discount), a free service and a buy-back.
const mixed = (): InvoiceView =>
  invoiceView({
    items: [
      storedItem({
        id: 1,
        lineNo: 1,
        description: 'Air filter',
        name2: 'ایئر فلٹر',
        code: 'AF-9',
        saleQtyMilli: 2000,
        saleUnitCode: 'pc',
        unitPricePaisa: 100000,
        chargedPricePaisa: 95000,
        lineDiscountPaisa: 0,
        lineTotalPaisa: 190000,
      }),
      storedItem({
        id: 2,
        lineNo: 2,
        kind: 'free_service',
        description: 'Tyre pressure check',
        code: '',
        saleQtyMilli: 1000,
        saleUnitCode: null,
        unitPricePaisa: 0,
        chargedPricePaisa: 0,
        lineTotalPaisa: 0,
      }),
      storedItem({
        id: 3,
        lineNo: 3,
        kind: 'buyback',
        description: 'Old battery',
        code: 'BAT-OLD',
        saleQtyMilli: -1000,
        saleUnitCode: 'pc',
        unitPricePaisa: 150000,
        chargedPricePaisa: 150000,
        lineTotalPaisa: -150000,
      }),
    ],
  });

function renderSheet(view: InvoiceView, size: InvoiceSheetSize) {
  render(<InvoicePrint view={view} shop={{ ...shopView(), logoDataUrl: logo }} size={size} options={options} />);
  const root = screen.getByTestId('invoice-print');
  const items = root.querySelectorAll('table')[1];
  return { root, items, rows: tableText(items) };
}

describe('InvoicePrint', () => {
  it.each([
    // size, logo, head, first line's item cell, QR side
    ['a4', true, ['#', 'Item', 'Qty', 'Rate', 'Disc.', 'Amount'], 'Air filter (AF-9)ایئر فلٹر', '96px'],
    ['a5', true, ['#', 'Item', 'Qty', 'Rate', 'Disc.', 'Amount'], 'Air filter (AF-9)ایئر فلٹر', '96px'],
    ['a6', false, ['#', 'Item', 'Qty', 'Rate', 'Amount'], 'Air filterایئر فلٹر', '70px'],
  ] as const)('on %s: logo %s, columns, codes and the QR square', (size, hasLogo, head, firstItem, qrSide) => {
    const { root, rows } = renderSheet(mixed(), size);
    expect(root.dataset.invoice).toBe('INV-00042');
    expect(root.querySelector('img') !== null).toBe(hasLogo);
    expect(rows[0]).toEqual(head);
    expect(rows[1][1]).toBe(firstItem);
    const qr = within(root).getByTestId('print-qr');
    expect(qr.style.width).toBe(qrSide);
    expect(qr.style.height).toBe(qrSide);
    const svg = qr.querySelector('svg');
    expect(svg?.getAttribute('viewBox')).toBe('0 0 150 150');
    expect([svg?.getAttribute('width'), svg?.getAttribute('height')]).toEqual(['100%', '100%']);
    expect(qr.nextElementSibling?.textContent).toBe('Scan to verify');
  });

  it('prints each line with its quantity, rate, computed discount and amount on A4', () => {
    const { rows } = renderSheet(mixed(), 'a4');
    expect(rows.slice(1)).toEqual([
      ['1', 'Air filter (AF-9)ایئر فلٹر', '2 pc', '1,000', '100', '1,900'],
      ['2', 'Tyre pressure check', '1', 'Free', '', '0'],
      ['3', 'Buy-back: Old battery (BAT-OLD)', '-1 pc', '1,500', '', '-1,500'],
    ]);
  });

  it('has no discount column when no line has one, and a tax column on a tax invoice', () => {
    const plain = renderSheet(invoiceView(), 'a4');
    expect(plain.rows[0]).toEqual(['#', 'Item', 'Qty', 'Rate', 'Amount']);
    cleanup();
    const taxed = invoiceView({ items: [storedItem({ taxPaisa: 180000 })] }, { isGstInvoice: true, taxPaisa: 180000 });
    const { rows } = renderSheet(taxed, 'a5');
    expect(rows[0]).toEqual(['#', 'Item', 'Qty', 'Rate', 'GST', 'Amount']);
    expect(rows[1]).toEqual(['1', 'Engine oil 5W-30 (OIL-530)', '4 L', '2,500', '1,800', '10,000']);
  });

  it('prints the warranty, fitted positions, serials and batches under a line', () => {
    const view = invoiceView({
      items: [
        storedItem({
          warrantyEndsOn: '2027-10-09',
          tyrePositions: 'FL FR',
          serials: ['SN1', 'SN2'],
          batches: ['B-7'],
        }),
      ],
    });
    const { rows } = renderSheet(view, 'a6');
    expect(rows[1][1]).toBe('Engine oil 5W-30' + 'Warranty until 09-10-2027' + 'Fitted at: Front left, Front right' + 'S/N: SN1, SN2' + 'Batch: B-7');
  });

  it.each([
    [{}, 'Invoice'],
    [{ editCount: 2 }, 'Invoice · revised ×2'],
    [{ isGstInvoice: true, deletedAt: '2026-10-10T08:00:00.000Z' }, 'Sales Tax InvoiceDELETED'],
  ])('titles %j as %s', (invoice, title) => {
    render(<InvoicePrint view={invoiceView({}, invoice)} shop={shopView()} size="a4" options={options} />);
    const root = screen.getByTestId('invoice-print');
    expect(root.children[1].textContent).toBe(title);
  });

  it('shows the shop header in full on A4 and the total last in its totals block', () => {
    const { root } = renderSheet(mixed(), 'a4');
    const header = root.children[0];
    expect(header.textContent).toBe('Ali Autos12 Ferozepur Road, Lahore0300-1234567');
    const total = within(root).getByTestId('print-totals').querySelector('[data-total]');
    expect(total?.getAttribute('data-total')).toBe('1000000');
  });
});
