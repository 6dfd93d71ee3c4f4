// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';

import { WindowedTable } from './WindowedTable';

// jsdom lays nothing out: the scroller gets a 330 px viewport (ten 33 px rows) and a scroll
// position that keeps what is written to it.
const viewportPx = 330;
const rowPx = 33;

beforeEach(() => {
  Object.defineProperty(HTMLElement.prototype, 'clientHeight', { configurable: true, get: () => viewportPx });
});
afterEach(() => {
  cleanup();
  delete (HTMLElement.prototype as { clientHeight?: number }).clientHeight;
});

function renderTable(rowCount: number) {
  render(
    <WindowedTable
      label="Bills"
      rowCount={rowCount}
      tableProps={{ 'data-testid': 'table' }}
      head={<th>Name</th>}
      renderCells={(i) => <td>Row {i}</td>}
      foot={<td>Total</td>}
    />,
  );
  const region = screen.getByRole('region', { name: 'Bills' });
  let top = 0;
  Object.defineProperty(region, 'scrollTop', { configurable: true, get: () => top, set: (v: number) => (top = v) });
  return region;
}

/** The rows in the DOM that stand for report rows: their row index and text. */
const drawnRows = () =>
  [...screen.getByTestId('table').querySelectorAll('tbody tr[aria-rowindex]')].map((r) => [Number(r.getAttribute('aria-rowindex')), r.textContent]);

const markedRow = () => screen.getByTestId('table').querySelector('tbody tr[aria-current="true"]')?.textContent;

describe('WindowedTable', () => {
  it('draws only the rows in view and a few more, while telling the full row count', () => {
    renderTable(100_000);
    const rows = drawnRows();
    expect(rows[0]).toEqual([2, 'Row 0']);
    // Ten rows in view and eight below them; none above the first.
    expect(rows).toHaveLength(18);
    expect(screen.getByTestId('table').getAttribute('aria-rowcount')).toBe('100002');
    expect(within(screen.getByTestId('table')).getByText('Total').closest('tr')?.getAttribute('aria-rowindex')).toBe('100002');
  });

  it('scrolling brings later rows in and takes the earlier ones out', () => {
    const region = renderTable(100_000);
    region.scrollTop = 50_000 * rowPx;
    fireEvent.scroll(region);
    const rows = drawnRows();
    expect(rows[0]).toEqual([49_994, 'Row 49992']);
    expect(rows).toContainEqual([50_002, 'Row 50000']);
    expect(rows.at(-1)).toEqual([50_019, 'Row 50017']);
    expect(screen.queryByText('Row 0')).toBeNull();
    // The blank rows above and below keep the scroll height of the whole table.
    const spacers = [...screen.getByTestId('table').querySelectorAll<HTMLElement>('tbody tr[aria-hidden="true"]')];
    expect(spacers.map((s) => s.style.height)).toEqual([`${49_992 * rowPx}px`, `${(100_000 - 50_018) * rowPx}px`]);
  });

  it('the row keys move a marked row through the whole table and scroll it into view', () => {
    const region = renderTable(1_000);
    region.focus();
    fireEvent.keyDown(region, { key: 'ArrowDown' });
    expect(markedRow()).toBe('Row 0');
    fireEvent.keyDown(region, { key: 'End' });
    expect(markedRow()).toBe('Row 999');
    expect(region.scrollTop).toBe(1_000 * rowPx - viewportPx);
    fireEvent.keyDown(region, { key: 'PageUp' });
    expect(markedRow()).toBe('Row 989');
    for (let n = 0; n < 10; n++) fireEvent.keyDown(region, { key: 'ArrowUp' });
    expect(markedRow()).toBe('Row 979');
    expect(region.scrollTop).toBe(979 * rowPx);
    fireEvent.keyDown(region, { key: 'Home' });
    expect(markedRow()).toBe('Row 0');
    expect(region.scrollTop).toBe(0);
    expect(drawnRows()[0]).toEqual([2, 'Row 0']);
  });

  it('a short table is drawn whole, without blank rows', () => {
    renderTable(3);
    expect(drawnRows().map(([, text]) => text)).toEqual(['Row 0', 'Row 1', 'Row 2']);
    expect(screen.getByTestId('table').querySelectorAll('tbody tr')).toHaveLength(3);
  });
});
