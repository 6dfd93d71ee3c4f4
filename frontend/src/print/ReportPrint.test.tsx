// @vitest-environment jsdom
import { cleanup, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';

import '../i18n/i18n';
import type { Report, ShopProfile } from '../bridge/bindings.gen';
import { tableText } from '../testing/tableText';
import { ReportPrint } from './ReportPrint';

afterEach(cleanup);

const report: Report = {
  id: 'products',
  columns: [
    { key: 'product', kind: 'text', total: false },
    { key: 'qty', kind: 'qty', total: true },
    { key: 'margin', kind: 'percent', total: false },
    { key: 'sales', kind: 'money', total: true },
  ],
  rows: [
    [
      { text: 'Engine oil 4L', value: null },
      { text: null, value: 1500 },
      { text: null, value: 1250 },
      { text: null, value: -50000 },
    ],
  ],
  totals: [
    { text: null, value: null },
    { text: null, value: 1500 },
    { text: null, value: 1250 },
    { text: null, value: -50000 },
  ],
  dateFrom: '2026-10-01',
  dateTo: '2026-10-09',
  undated: false,
  costHidden: false,
};

const shop = { shopName: 'Ali Lube', branchName: 'Main Boulevard' } as ShopProfile;

describe('ReportPrint', () => {
  it('prints the title, the shop, the table and the totals of the totalled columns only', () => {
    render(
      <ReportPrint
        report={report}
        headers={['Item', 'Qty', 'Margin', 'Sales']}
        shop={shop}
        title="Sales by item"
        subtitle="01-10-2026 to 09-10-2026"
      />,
    );
    const doc = screen.getByTestId('report-print');
    expect(doc.textContent).toContain('Sales by item01-10-2026 to 09-10-2026Ali LubeMain Boulevard');
    const table = doc.querySelector('table');
    expect(tableText(table)).toEqual([
      ['Item', 'Qty', 'Margin', 'Sales'],
      ['Engine oil 4L', '1.5', '12.50%', 'Rs. -500'],
      ['Total (1 row)', '1.5', '', 'Rs. -500'],
    ]);
    expect([...table!.rows[1].cells].map((c) => c.style.textAlign)).toEqual(['start', 'end', 'end', 'end']);
  });
});
