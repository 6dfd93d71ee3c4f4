import { describe, expect, it } from 'vitest';

import '../../i18n/i18n';
import type { Cell, ColKind, ReportId } from '../../bridge/bindings.gen';
import i18n from '../../i18n/i18n';
import { formatCell } from '../../lib/formatCell';
import { screenCellText } from './storedWords';
import { exportFileName, reportPageSize, reportSubtitle } from './reportExport';
import { reportFilter } from './reportFilters';

const value = (v: number): Cell => ({ text: null, value: v });
const text = (s: string | null): Cell => ({ text: s, value: null });

describe('screenCellText', () => {
  // legend: report, column key, stored text, shown
  it.each<[ReportId, string, string, string]>([
    ['purchases', 'status', 'received', 'Received'],
    ['serials', 'status', 'in_stock', 'In stock'],
    ['serials', 'status', 'sold', 'Sold'],
    ['returns', 'refundMethod', 'store_credit', 'Store credit'],
    ['exchanges', 'settlement', 'refunded', 'Cash back'],
    ['serials', 'customer', 'sold', 'sold'],
    ['sales', 'status', 'received', 'received'],
  ])('%s %s %s reads %s', (report, key, stored, shown) => {
    expect(screenCellText(i18n.t, report, { key, kind: 'text', total: false }, text(stored))).toBe(shown);
  });

  it('leaves an empty state cell and other kinds to formatCell', () => {
    expect(screenCellText(i18n.t, 'purchases', { key: 'status', kind: 'text', total: false }, text(null))).toBe('');
    expect(screenCellText(i18n.t, 'purchases', { key: 'paid', kind: 'money', total: true }, value(1500))).toBe('Rs. 15');
  });
});

describe('formatCell', () => {
  it.each<[string, Cell | undefined, ColKind, string]>([
    ['no cell', undefined, 'money', ''],
    ['money below zero keeps its sign', value(-50000), 'money', 'Rs. -500'],
    ['money', value(123456), 'money', 'Rs. 1,234.56'],
    ['qty in milli-units', value(1500), 'qty', '1.5'],
    ['percent in basis points', value(1234), 'percent', '12.34%'],
    ['a small percent', value(5), 'percent', '0.05%'],
    ['a negative percent', value(-250), 'percent', '-2.50%'],
    ['int grouped', value(1234567), 'int', '1,234,567'],
    ['text null', text(null), 'text', ''],
    ['a full date in the regional format', text('2026-10-09'), 'date', '09-10-2026'],
    ['a month unchanged', text('2026-10'), 'date', '2026-10'],
    ['a date-like text in a text column unchanged', text('2026-10-09'), 'text', '2026-10-09'],
  ])('%s', (_, cell, kind, shown) => {
    expect(formatCell(cell, kind)).toBe(shown);
  });
});

describe('the filter sent', () => {
  const range = { from: '2026-10-01', to: '2026-10-09' };
  const choices = { customer: 7, user: 2, staff: 3, category: 4, brand: 5, supplier: 6 };

  it.each([
    ['sales sends the people only', 'sales', { customerId: 7, userId: 2, staffId: 3, categoryId: null, brandId: null, supplierId: null }],
    [
      'purchases sends the supplier only',
      'purchases',
      { customerId: null, userId: null, staffId: null, categoryId: null, brandId: null, supplierId: 6 },
    ],
    ['daily sends all six', 'daily', { customerId: 7, userId: 2, staffId: 3, categoryId: 4, brandId: 5, supplierId: 6 }],
    ['cash sends none', 'cash', { customerId: null, userId: null, staffId: null, categoryId: null, brandId: null, supplierId: null }],
  ] as const)('%s', (_, id, ids) => {
    expect(reportFilter(id, range, choices)).toEqual({ dateFrom: '2026-10-01', dateTo: '2026-10-09', ...ids });
  });

  it('leaves out a filter not chosen', () => {
    expect(reportFilter('sales', range, { staff: 3 })).toMatchObject({ customerId: null, userId: null, staffId: 3 });
  });
});

describe('subtitle, file name and paper', () => {
  const t = i18n.t.bind(i18n);
  it.each([
    ['undated', true, { from: '2026-10-01', to: '2026-10-09' }, 'As of 09-10-2026'],
    ['one day', false, { from: '2026-10-09', to: '2026-10-09' }, '09-10-2026'],
    ['a range', false, { from: '2026-10-01', to: '2026-10-09' }, '01-10-2026 to 09-10-2026'],
  ])('subtitle: %s', (_, undated, range, shown) => {
    expect(reportSubtitle(t, undated, range, '2026-10-09')).toBe(shown);
  });

  it.each([
    ['daily', { from: '2026-10-09', to: '2026-10-09' }, 'csv', 'daily-2026-10-09.csv'],
    ['profit_loss', { from: '2026-10-01', to: '2026-10-09' }, 'xlsx', 'profit_loss-2026-10-01-2026-10-09.xlsx'],
  ] as const)('file name of %s', (id, range, ext, name) => {
    expect(exportFileName(id, range, ext)).toBe(name);
  });

  it.each([
    [6, 'a4'],
    [7, 'a4l'],
  ])('%i columns print on %s', (count, size) => {
    expect(reportPageSize(count)).toBe(size);
  });
});
