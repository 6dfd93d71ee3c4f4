import { useCallback, useLayoutEffect, useRef, useState, type ComponentProps, type KeyboardEvent, type ReactNode } from 'react';

import { classNames } from './classNames';

/** Rows drawn above and below the visible ones, so a quick scroll does not show a blank band. */
const overscanRows = 8;
/** Used until the first row has been measured (and where nothing is laid out, as in tests). */
const defaultRowHeightPx = 33;
const defaultViewportPx = 600;

type DataAttributes = { [key: `data-${string}`]: string };

export interface WindowedTableProps {
  /** Names the scrolling region for screen readers. */
  label: string;
  rowCount: number;
  /** The header row's cells. */
  head: ReactNode;
  /** The cells of body row `index`; every row keeps one height (cells must not wrap). */
  renderCells: (index: number) => ReactNode;
  /** The footer row's cells, if any. */
  foot?: ReactNode;
  footRowProps?: ComponentProps<'tr'> & DataAttributes;
  className?: string;
  tableProps?: ComponentProps<'table'> & DataAttributes;
}

interface Layout {
  rowHeight: number;
  viewport: number;
  headHeight: number;
  footHeight: number;
}

/**
 * A table that puts only the rows in view (and a few either side) into the page, so a report of
 * 100,000 rows scrolls as lightly as one of 20. Blank rows above and below stand for the others,
 * so the scroll bar reads the whole table. The table still tells screen readers its full row count
 * (aria-rowcount) and each drawn row its place (aria-rowindex: the header is 1). The arrow, page,
 * Home and End keys move a marked row through the whole table, scrolling it into view.
 */
export function WindowedTable({ label, rowCount, head, renderCells, foot, footRowProps, className, tableProps }: WindowedTableProps) {
  const scroller = useRef<HTMLDivElement>(null);
  const [scrollTop, setScrollTop] = useState(0);
  const [active, setActive] = useState<number | null>(null);
  const [layout, setLayout] = useState<Layout>({ rowHeight: defaultRowHeightPx, viewport: defaultViewportPx, headHeight: 0, footHeight: 0 });

  const measure = useCallback(() => {
    const box = scroller.current;
    if (!box) return;
    const row = box.querySelector<HTMLElement>('tbody tr[aria-rowindex]');
    const next: Layout = {
      rowHeight: row?.offsetHeight || defaultRowHeightPx,
      viewport: box.clientHeight || defaultViewportPx,
      headHeight: box.querySelector<HTMLElement>('thead')?.offsetHeight ?? 0,
      footHeight: box.querySelector<HTMLElement>('tfoot')?.offsetHeight ?? 0,
    };
    setLayout((was) =>
      was.rowHeight === next.rowHeight && was.viewport === next.viewport && was.headHeight === next.headHeight && was.footHeight === next.footHeight
        ? was
        : next,
    );
  }, []);

  useLayoutEffect(() => {
    measure();
    const box = scroller.current;
    if (!box || typeof ResizeObserver === 'undefined') return;
    const observer = new ResizeObserver(measure);
    observer.observe(box);
    return () => observer.disconnect();
  }, [measure, rowCount]);

  const { rowHeight, viewport, headHeight, footHeight } = layout;
  // Row i starts i row heights below the header, which stays on top while the body scrolls.
  const firstInView = Math.floor(scrollTop / rowHeight);
  const first = Math.max(0, Math.min(rowCount, firstInView - overscanRows));
  const last = Math.min(rowCount, firstInView + Math.ceil(viewport / rowHeight) + overscanRows);
  // A mark left past the end by a shorter table marks nothing.
  const marked = active !== null && active < rowCount ? active : null;
  const rowsPerPage = Math.max(1, Math.floor((viewport - headHeight - footHeight) / rowHeight));

  const scrollTo = (top: number) => {
    const box = scroller.current;
    if (!box) return;
    box.scrollTop = top;
    setScrollTop(top);
  };

  // Marks row `index` and scrolls the least that shows it between the sticky header and footer.
  const moveTo = (index: number) => {
    const row = Math.max(0, Math.min(rowCount - 1, index));
    setActive(row);
    const top = scroller.current?.scrollTop ?? scrollTop;
    const rowTop = row * rowHeight;
    if (rowTop < top) scrollTo(rowTop);
    else if (headHeight + rowTop + rowHeight > top + viewport - footHeight) scrollTo(headHeight + rowTop + rowHeight - viewport + footHeight);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (rowCount === 0) return;
    const at = marked ?? -1;
    const steps: Record<string, number> = {
      ArrowDown: at + 1,
      ArrowUp: at - 1,
      PageDown: at + rowsPerPage,
      PageUp: at - rowsPerPage,
      Home: 0,
      End: rowCount - 1,
    };
    if (!(event.key in steps)) return;
    event.preventDefault();
    moveTo(steps[event.key]);
  };

  const rows: ReactNode[] = [];
  for (let index = first; index < last; index++) {
    rows.push(
      <tr
        key={index}
        aria-rowindex={index + 2}
        aria-current={index === marked ? 'true' : undefined}
        className={classNames('border-t', index === marked && 'bg-accent')}
      >
        {renderCells(index)}
      </tr>,
    );
  }

  return (
    <div
      ref={scroller}
      role="region"
      aria-label={label}
      tabIndex={0}
      onScroll={(e) => setScrollTop(e.currentTarget.scrollTop)}
      onKeyDown={onKeyDown}
      className={classNames('min-h-0 overflow-auto', className)}
    >
      <table {...tableProps} aria-rowcount={rowCount + (foot ? 2 : 1)}>
        <thead className="sticky top-0 bg-muted">
          <tr aria-rowindex={1}>{head}</tr>
        </thead>
        <tbody>
          {first > 0 && (
            <tr aria-hidden="true" style={{ height: first * rowHeight }}>
              <td />
            </tr>
          )}
          {rows}
          {last < rowCount && (
            <tr aria-hidden="true" style={{ height: (rowCount - last) * rowHeight }}>
              <td />
            </tr>
          )}
        </tbody>
        {foot && (
          <tfoot className="sticky bottom-0 bg-muted">
            <tr {...footRowProps} aria-rowindex={rowCount + 2}>
              {foot}
            </tr>
          </tfoot>
        )}
      </table>
    </div>
  );
}
