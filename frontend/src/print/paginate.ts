// A printout longer than its sheet is laid out here into pages that fit, so the engine never
// breaks a page itself. Chromium would repeat a table's heading row on every page and keep each
// row whole; the desktop window's engine does neither (it prints the heading on the first page
// only and cuts a row across the break). Both print the pages made here, so both print alike.
//
// The printout is copied (React keeps its own nodes) and measured as it prints, one page at a
// time. What may not be cut: each row of a table with a heading row, a table without one (the
// totals and the payments under them are read as one), and each block that holds text or stands
// beside another block. What is read together stays together: a block's first child (a title, a
// table's heading row) goes onto the page of what follows it. A page ends before the first of
// those that would overflow it; every element around that one is split there, its rest going on
// into a copy on the next page, a table's copy starting with the table's heading group. Only
// what is taller than a page by itself is cut, between two of its lines, each piece on a page
// of its own under the heading row.

/** A place a page may start at: before an element, with the heading row repeated above it. */
interface Start {
  element: Element;
  top: number;
  /** The height of the heading row repeated above it when it starts a page. */
  heading: number;
}

/** What a page may not cut, and where it stands on the printout. */
interface Unit {
  /** Where a page may start so as to hold it: first with what is read with it (a title, a heading), last on its own. */
  starts: Start[];
  bottom: number;
  /** The row or the block of text that may be cut between its lines when it is taller than a page. */
  cuttable: Element | null;
}

// Each page is left some 4 mm short. The engines may round a page's height down a little, and the
// window's engine ends a page some 3 mm early for a table: a row that ended in that last strip was
// drawn stretched to the next sheet, which then held its padding and border alone.
const SLACK_PX = 16;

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
  if (!table.tHead) {
    const { top, bottom } = box(table);
    units.push({ starts: [{ element: table, top, heading: 0 }], bottom, cuttable: null });
    return;
  }
  const heading = box(table.tHead).height;
  const rows = [...table.rows].filter((row) => row.parentElement !== table.tHead);
  rows.forEach((row, i) => {
    // A heading is never left alone at the foot of a page: the first row takes the table with it.
    const start = i === 0 ? { element: table, top: box(table).top, heading: 0 } : { element: row, top: box(row).top, heading };
    units.push({ starts: [start], bottom: box(row).bottom, cuttable: row });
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
    units.push({ starts: [{ element, top, heading: 0 }], bottom, cuttable: element });
    return;
  }
  const first = units.length;
  for (const child of children) collectUnits(child, units);
  // A title (a first child of a single piece) goes on with the first piece of what follows it.
  if (units.length - first > 1 && units[first].starts.at(-1)?.element === children[0]) {
    units[first + 1] = { ...units[first + 1], starts: [...units[first].starts, ...units[first + 1].starts] };
  }
}

/** The lowest edge of the character at `offset`, or of the next one drawn (a line feed may have no box). */
function characterBottom(node: Text, offset: number): number {
  const range = document.createRange();
  for (let at = offset; at < node.data.length; at++) {
    range.setStart(node, at);
    range.setEnd(node, at + 1);
    const rects = [...range.getClientRects()].filter((rect) => rect.height > 0);
    if (rects.length) return Math.max(...rects.map((rect) => rect.bottom));
  }
  return -Infinity;
}

/**
 * Where the first line of `element` that ends below `y` begins: the position of its first
 * character, found by halving over the text in order (lines stand one below the other). Null when
 * every line ends above `y`.
 */
function firstLineBelow(element: Element, y: number): { node: Text; offset: number } | null {
  const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode() as Text | null; node; node = walker.nextNode() as Text | null) {
    if (characterBottom(node, 0) === -Infinity || characterBottom(node, node.data.length - 1) <= y) continue;
    let [low, high] = [0, node.data.length - 1];
    while (low < high) {
      const middle = Math.floor((low + high) / 2);
      if (characterBottom(node, middle) > y) high = middle;
      else low = middle + 1;
    }
    return { node, offset: low };
  }
  return null;
}

/** The room under a box's last line: its padding and border below. */
function roomBelow(element: Element): number {
  const style = getComputedStyle(element);
  return (parseFloat(style.paddingBottom) || 0) + (parseFloat(style.borderBottomWidth) || 0);
}

/** The text of `piece` before `node` at `offset`. */
function textBefore(piece: Element, node: Text, offset: number): string {
  const range = document.createRange();
  range.setStart(piece, 0);
  range.setEnd(node, offset);
  return range.toString().trim();
}

/**
 * Cuts a row or a block of text taller than a page before its first line that would end below
 * `foot`: what follows goes into a copy of it just after it, which is answered. A row's cells
 * are cut alike, each keeping its lines above the cut, and are drawn from their tops: the
 * figures beside an item's name stay beside it. Null when not a line of it ends above `foot`.
 */
function cutBefore(element: Element, foot: number): Element | null {
  const cells = element instanceof HTMLTableRowElement ? [...element.cells] : [];
  for (const cell of cells) cell.style.verticalAlign = 'top';
  const pieces = cells.length ? cells : [element];
  const cuts = pieces.map((piece) => firstLineBelow(piece, foot - roomBelow(piece)));
  if (!cuts.some((cut, i) => cut && textBefore(pieces[i], cut.node, cut.offset) !== '')) return null;
  const rest = element.cloneNode(false) as Element;
  if (rest instanceof HTMLElement) rest.style.marginTop = '0';
  pieces.forEach((piece, i) => {
    const part = piece === element ? rest : rest.appendChild(piece.cloneNode(false));
    const cut = cuts[i];
    if (!cut) return;
    const after = document.createRange();
    after.setStart(cut.node, cut.offset);
    after.setEnd(piece, piece.childNodes.length);
    part.appendChild(after.extractContents());
  });
  element.after(rest);
  return rest;
}

/**
 * Where the next page starts: before the first unit of `page` that would end below its foot (with
 * what is read with it, when the two fit a page), or the rest of a unit taller than a page once
 * cut there. Null when the whole page fits.
 */
function nextStart(page: HTMLElement, height: number): Element | null {
  const units: Unit[] = [];
  for (const child of stackedChildren(page) ?? [page]) collectUnits(child, units);
  const pageTop = box(page).top;
  const foot = pageTop + height;
  for (const unit of units) {
    if (unit.bottom <= foot) continue;
    // A start with nothing above it on this page would leave the page empty.
    const movable = unit.starts.filter((start) => start.top - pageTop > 0.5);
    const whole = movable.find((start) => unit.bottom - start.top + start.heading <= height);
    if (whole) return whole.element;
    const rest = unit.cuttable && cutBefore(unit.cuttable, foot);
    if (rest) return rest;
    const last = movable.at(-1);
    if (last) return last.element;
  }
  return null;
}

/** Every table with a heading row keeps its columns as laid out now: its copies on later pages would size them to their own rows. */
function fixColumns(flow: HTMLElement) {
  const tables = [...flow.querySelectorAll('table')].filter((table) => table.tHead);
  // Every width is read before any is written: each write lays the page out anew.
  const widths = tables.map((table) => {
    const row = [...table.rows].find((r) => [...r.cells].every((cell) => cell.colSpan === 1));
    return row ? [...row.cells].map((cell) => box(cell).width) : null;
  });
  tables.forEach((table, i) => {
    const columns = widths[i];
    if (!columns) return;
    const group = document.createElement('colgroup');
    for (const width of columns) {
      const column = document.createElement('col');
      column.style.width = `${width}px`;
      group.append(column);
    }
    table.prepend(group);
    table.style.tableLayout = 'fixed';
  });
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
  fixColumns(copy);

  let page = copy;
  let count = 1;
  for (let start = nextStart(page, heightPx - SLACK_PX); start; start = nextStart(page, heightPx - SLACK_PX)) {
    page = splitBefore(page, start);
    pages.append(page);
    count += 1;
  }
  return count;
}
