// A printout longer than its sheet is laid out here into pages that fit, so the engine never
// breaks a page itself. Chromium would repeat a table's heading row on every page and keep each
// row whole; the desktop window's engine does neither (it prints the heading on the first page
// only and cuts a row across the break). Both print the pages made here, so both print alike.
//
// The printout is copied (React keeps its own nodes) and measured as it prints. What may not be
// cut: each row of a table, and each block that holds text or stands beside another block. A
// page ends before the first of those that would overflow it; every element around that one is
// split there, its rest going on into a copy on the next page, a table's copy starting with the
// table's heading group and its columns as wide as on the first page.

/** What a page may not cut, and where it stands on the printout. */
interface Unit {
  /** The element a page break goes before: a row, a block, or a table kept with its first row. */
  element: Element;
  top: number;
  bottom: number;
  /** The height of the heading row repeated above it when it starts a page. */
  heading: number;
}

// The engines may round a page's height down a little: each page is left a millimetre short.
const SLACK_PX = 4;

const box = (element: Element) => element.getBoundingClientRect();

const holdsText = (element: Element) => [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent?.trim());

/** Children that take room, if each stands below the one before; null when some stand side by side. */
function stackedChildren(element: Element): Element[] | null {
  const children = [...element.children].filter((child) => box(child).height > 0);
  for (let i = 1; i < children.length; i++) {
    if (box(children[i]).top < box(children[i - 1]).bottom - 0.5) return null;
  }
  return children;
}

function tableUnits(table: HTMLTableElement, units: Unit[]) {
  const heading = table.tHead ? box(table.tHead).height : 0;
  const rows = [...table.rows].filter((row) => row.parentElement !== table.tHead);
  rows.forEach((row, i) => {
    // A heading is never left alone at the foot of a page: the first row takes the table with it.
    const element = i === 0 ? table : row;
    units.push({ element, top: box(element).top, bottom: box(row).bottom, heading: i === 0 ? 0 : heading });
  });
}

function collectUnits(element: Element, units: Unit[]) {
  if (element instanceof HTMLTableElement) {
    tableUnits(element, units);
    return;
  }
  const children = holdsText(element) ? null : stackedChildren(element);
  if (!children?.length) {
    const { top, bottom } = box(element);
    units.push({ element, top, bottom, heading: 0 });
    return;
  }
  for (const child of children) collectUnits(child, units);
}

/** The units that start a page, each page as full as it may be. */
function pageStarts(flow: HTMLElement, height: number): Unit[] {
  const units: Unit[] = [];
  for (const child of stackedChildren(flow) ?? [flow]) collectUnits(child, units);
  const starts: Unit[] = [];
  let pageTop = box(flow).top;
  let first = true;
  for (const unit of units) {
    if (!first && unit.bottom - pageTop > height) {
      starts.push(unit);
      pageTop = unit.top - unit.heading;
    }
    first = false;
  }
  return starts;
}

/**
 * A table's column widths as laid out now, from its first row with no merged cells; null when
 * every row merges some.
 */
function columnWidths(table: HTMLTableElement): number[] | null {
  const row = [...table.rows].find((r) => [...r.cells].every((cell) => cell.colSpan === 1));
  return row ? [...row.cells].map((cell) => box(cell).width) : null;
}

/** Holds a table's columns at `widths`: its copies on later pages would size them to their own rows. */
function fixColumns(table: HTMLTableElement, widths: number[]) {
  const columns = document.createElement('colgroup');
  for (const width of widths) {
    const column = document.createElement('col');
    column.style.width = `${width}px`;
    columns.append(column);
  }
  table.prepend(columns);
  table.style.tableLayout = 'fixed';
}

/**
 * Splits `page` before `start`: `start`, what follows it, and shallow copies of the elements
 * around it go into a copy of `page`, which is answered. A table's copy gets its columns and its
 * heading group. Copies and `start` lose their top margin: a page's content starts at its top.
 */
function splitBefore(page: HTMLElement, start: Element): HTMLElement {
  let moved: Node = start;
  let anchor: Node = start;
  if (start instanceof HTMLElement) start.style.marginTop = '0';
  for (let parent = start.parentElement; parent; parent = parent.parentElement) {
    const copy = parent.cloneNode(false) as HTMLElement;
    copy.style.marginTop = '0';
    if (parent instanceof HTMLTableElement) {
      for (const part of parent.querySelectorAll(':scope > colgroup, :scope > thead')) copy.append(part.cloneNode(true));
    }
    const following: Node[] = [];
    for (let next = anchor.nextSibling; next; next = next.nextSibling) following.push(next);
    copy.append(moved, ...following);
    if (parent === page) return copy;
    moved = copy;
    anchor = parent;
  }
  throw new Error('A page break outside its page.');
}

/**
 * Lays `flow` (as it prints) out into `pages` as pages at most `heightPx` high, each page a
 * `.print-page`; answers how many. A printout that fits on one page is left as it is: undefined.
 */
export function paginate(flow: HTMLElement, pages: HTMLElement, heightPx: number): number | undefined {
  if (box(flow).height <= heightPx) return undefined;
  const copy = flow.cloneNode(true) as HTMLElement;
  // The printout's names for tests stay on the printout React keeps.
  for (const named of copy.querySelectorAll('[data-testid]')) named.removeAttribute('data-testid');
  copy.className = 'print-page';
  pages.replaceChildren(copy);

  const starts = pageStarts(copy, heightPx - SLACK_PX);
  const split = new Set(starts.flatMap(({ element }) => (element instanceof HTMLTableRowElement ? [element.closest('table')!] : [])));
  // Every width is read before any is written: each write lays the page out anew.
  const widths = [...split].map((table) => [table, columnWidths(table)] as const);
  for (const [table, columns] of widths) if (columns) fixColumns(table, columns);

  let page = copy;
  for (const { element } of starts) {
    page = splitBefore(page, element);
    pages.append(page);
  }
  return starts.length + 1;
}
