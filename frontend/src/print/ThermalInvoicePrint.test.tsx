// @vitest-environment jsdom
import { cleanup, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import { invoiceView, storedItem } from '../testing/invoiceView';
import { shopView } from '../testing/printSettings';
import { tableText } from '../testing/tableText';
import { ThermalInvoicePrint } from './ThermalInvoicePrint';

afterEach(cleanup);

describe('ThermalInvoicePrint', () => {
  it('prints each line with the charged price and its stored discount, without codes or tax', () => {
    const view = invoiceView(
      {
        items: [
          storedItem({
            id: 1,
            description: 'Air filter',
            code: 'AF-9',
            saleQtyMilli: 2000,
            saleUnitCode: 'pc',
            unitPricePaisa: 110000,
            chargedPricePaisa: 100000,
            lineDiscountPaisa: 10000,
            lineTotalPaisa: 190000,
            taxPaisa: 34200,
            serials: ['SN1'],
          }),
          storedItem({
            id: 2,
            kind: 'free_service',
            description: 'Top-up',
            saleQtyMilli: 1000,
            saleUnitCode: null,
            lineTotalPaisa: 0,
          }),
          storedItem({
            id: 3,
            kind: 'buyback',
            description: 'Old battery',
            saleQtyMilli: -1000,
            saleUnitCode: null,
            chargedPricePaisa: 150000,
            lineTotalPaisa: -150000,
          }),
        ],
      },
      { isGstInvoice: true },
    );
    const shop = { ...shopView(), logoDataUrl: 'data:image/png;base64,AA==' };
    render(<ThermalInvoicePrint view={view} shop={shop} options={{ additionalCaption: null, showCnic: false }} />);
    const root = screen.getByTestId('invoice-print');
    expect(root.dataset.invoice).toBe('INV-00042');
    expect(root.querySelector('img')).toBeNull();
    const items = root.querySelectorAll('table')[1];
    expect(tableText(items)).toEqual([
      ['Air filterS/N: SN12 pc × 1,000 − 100', '1,900'],
      ['Top-up1 × Free', '0'],
      ['Buy-back: Old battery-1 × 1,500', '-1,500'],
    ]);
    expect(within(root).getByTestId('print-totals')).toBeTruthy();
    expect(within(root).getByTestId('print-qr').style.width).toBe('80px');
  });
});
