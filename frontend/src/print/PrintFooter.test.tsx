// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import { invoiceView } from '../testing/invoiceView';
import { shopView } from '../testing/printSettings';
import { PrintFooter } from './PrintFooter';

afterEach(cleanup);

const taxedShop = shopView({ ntn: '1234567-8', gstNumber: '', bankDetails: 'HBL 0123\nIBAN PK00', footerText: '' });

describe('PrintFooter', () => {
  it.each([
    ['a tax invoice names the shop’s tax numbers that are set', true, taxedShop, 'NTN: 1234567-8HBL 0123\nIBAN PK00Thank you for your visit!'],
    ['an ordinary invoice does not', false, taxedShop, 'HBL 0123\nIBAN PK00Thank you for your visit!'],
    [
      'both numbers, and the shop’s own closing words',
      true,
      shopView({ ntn: '1234567-8', gstNumber: '17-00-1234', footerText: 'No refund without receipt' }),
      'NTN: 1234567-8 · GST no.: 17-00-1234No refund without receipt',
    ],
  ])('%s', (_, isGstInvoice, shop, text) => {
    const view = invoiceView({ qrSvg: '' }, { isGstInvoice });
    const { container } = render(<PrintFooter view={view} shop={shop} qrSize={96} />);
    expect(container.textContent).toBe(text);
  });

  it('leaves the QR square out when the invoice has no code drawing', () => {
    render(<PrintFooter view={invoiceView({ qrSvg: '' })} shop={shopView()} qrSize={96} />);
    expect(screen.queryByTestId('print-qr')).toBeNull();
    expect(screen.queryByText('Scan to verify')).toBeNull();
  });
});
