// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { paginate } from './paginate';

// jsdom lays nothing out. Here blocks stand one below the other, each as high as its data-h says
// or as its children are together; a row is as high as its highest cell, a block of text with a
// data-line as high as its lines (one per line feed), and every element data-w wide. So the
// printout is laid out afresh after each page is split off, as an engine lays it out.
const heightOf = (element: Element): number => {
  if (element.hasAttribute('data-h')) return Number(element.getAttribute('data-h'));
  if (element.hasAttribute('data-line')) return linesOf(element).length * Number(element.getAttribute('data-line'));
  const heights = [...element.children].map(heightOf);
  return element instanceof HTMLTableRowElement ? Math.max(0, ...heights) : heights.reduce((sum, h) => sum + h, 0);
};
const linesOf = (element: Element) => (element.textContent ?? '').replace(/\n$/, '').split('\n');
const topOf = (element: Element): number => {
  const parent = element.parentElement;
  if (!parent || parent === document.body) return 0;
  if (element instanceof HTMLTableCellElement) return topOf(parent);
  let top = topOf(parent);
  for (let before = element.previousElementSibling; before; before = before.previousElementSibling) top += heightOf(before);
  return top;
};
const rect = (top: number, height: number, width = 0) => ({ top, bottom: top + height, height, width }) as DOMRect;

/** A character's line box: the line of its block of text that it stands on. */
function characterRects(this: Range): DOMRect[] {
  const block = this.startContainer.parentElement?.closest('[data-line]');
  if (!block) return [];
  const before = document.createRange();
  before.setStart(block, 0);
  before.setEnd(this.startContainer, this.startOffset);
  const line = before.toString().split('\n').length - 1;
  const height = Number(block.getAttribute('data-line'));
  return [rect(topOf(block) + line * height, height)];
}

beforeEach(() => {
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    return rect(topOf(this), heightOf(this), Number(this.getAttribute('data-w') ?? 0));
  });
  Range.prototype.getClientRects = characterRects as unknown as Range['getClientRects'];
});

afterEach(() => {
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

const itemRows = (from: number, count: number) =>
  Array.from({ length: count }, (_, i) => `<tr data-h="20"><td>r${from + i}</td><td>x</td></tr>`).join('');
const itemTable = (rows: string) =>
  `<table style="margin-top: 6px"><thead><tr data-h="20"><th data-w="30">#</th><th data-w="70">Item</th></tr></thead><tbody>${rows}</tbody></table>`;

/** A printout of `html` in a flow, laid out into pages `height` high; answers the pages. */
function pagesOf(html: string, height: number): { count: number | undefined; pages: Element[]; flow: HTMLElement } {
  const flow = document.createElement('div');
  flow.innerHTML = `<div data-testid="doc">${html}</div>`;
  const pages = document.createElement('div');
  document.body.append(flow, pages);
  const count = paginate(flow, pages, height);
  return { count, pages: [...pages.children], flow };
}

const rowsOf = (page: Element) => [...page.querySelectorAll('tbody tr')].map((row) => row.firstElementChild?.textContent);
function wordsOf(page: Element): string[] {
  const texts = document.createTreeWalker(page, NodeFilter.SHOW_TEXT);
  const words: string[] = [];
  for (let node = texts.nextNode(); node; node = texts.nextNode()) words.push(...(node.textContent ?? '').split(/\s+/).filter(Boolean));
  return words;
}

describe('paginate', () => {
  it('leaves a printout that fits its page as it is', () => {
    const { count, pages } = pagesOf(`<div data-h="40">Title</div>${itemTable(itemRows(0, 5))}`, 200);
    expect(count).toBeUndefined();
    expect(pages).toHaveLength(0);
  });

  it('ends each page before the row that would overflow it, each page under the heading, columns as on the first', () => {
    const { count, pages, flow } = pagesOf(`<div data-h="40">Title</div>${itemTable(itemRows(0, 22))}`, 200);
    expect(count).toBe(3);
    expect(pages.map((page) => page.className)).toEqual(['print-page', 'print-page', 'print-page']);
    // 200 px less the slack: the title and six rows, then eight rows under the heading, then the rest.
    expect(pages.map(rowsOf)).toEqual([
      ['r0', 'r1', 'r2', 'r3', 'r4', 'r5'],
      ['r6', 'r7', 'r8', 'r9', 'r10', 'r11', 'r12', 'r13'],
      ['r14', 'r15', 'r16', 'r17', 'r18', 'r19', 'r20', 'r21'],
    ]);
    for (const page of pages) {
      expect(page.querySelector('thead')?.textContent).toBe('#Item');
      expect([...page.querySelectorAll('col')].map((col) => (col as HTMLElement).style.width)).toEqual(['30px', '70px']);
      expect(page.querySelector('table')?.style.tableLayout).toBe('fixed');
    }
    expect(pages[1].querySelector('table')?.style.marginTop).toBe('0px');
    expect(pages[0].parentElement?.querySelector('[data-testid]')).toBeNull();
    // What React drew is left alone.
    expect(rowsOf(flow)).toHaveLength(22);
    expect(flow.querySelector('col')).toBeNull();
  });

  // legend: what stands above the table, its rows, what follows it, the words of each page
  it.each<[string, string, number, string, string[][]]>([
    [
      'never leaves a heading alone at the foot of a page',
      '<div data-h="170">Title</div>',
      3,
      '',
      [['Title'], ['#', 'Item', 'r0', 'x', 'r1', 'x', 'r2', 'x']],
    ],
    [
      'moves the totals and the payments under them whole: a table without a heading row is read as one',
      '<div data-h="20">Title</div>',
      6,
      '<table class="receipt"><tbody><tr data-h="20"><td>Total</td></tr><tr data-h="20"><td>Paid</td></tr><tr data-h="20"><td>Balance</td></tr></tbody></table>',
      [
        ['Title', '#', 'Item', ...['r0', 'r1', 'r2', 'r3', 'r4', 'r5'].flatMap((r) => [r, 'x'])],
        ['Total', 'Paid', 'Balance'],
      ],
    ],
    [
      'keeps a title with the first lines of its text',
      '<div><div data-h="20">Complaints</div><div data-line="20">one\ntwo\nthree\nfour\nfive\nsix\nseven\neight\nnine\nten\neleven\ntwelve</div></div>',
      0,
      '',
      [
        ['Complaints', 'one', 'two', 'three', 'four', 'five', 'six', 'seven', 'eight'],
        ['nine', 'ten', 'eleven', 'twelve'],
      ],
    ],
    [
      'moves a title on with its text when not a line of the text fits under it',
      '<div data-h="170">Header</div><div><div data-h="20">Complaints</div><div data-line="20">one\ntwo\nthree</div></div>',
      0,
      '',
      [['Header'], ['Complaints', 'one', 'two', 'three']],
    ],
  ])('%s', (_, above, rows, after, words) => {
    const { pages } = pagesOf(`${above}${rows ? itemTable(itemRows(0, rows)) : ''}${after}`, 200);
    expect(pages.map(wordsOf)).toEqual(words);
  });

  it('cuts a row taller than a page between its lines, from where the table starts, each piece under the heading, its figures beside its name', () => {
    const serials = Array.from({ length: 20 }, (_, i) => `S${i + 1}`).join('\n');
    const row = `<tr><td data-h="20">1</td><td><div data-line="20">Tyre\n${serials}</div></td><td data-h="20">Rs. 900</td></tr>`;
    const { pages } = pagesOf(`<div data-h="60">Shop</div>${itemTable(`${row}${itemRows(2, 1)}`)}`, 200);
    const pieces = pages.map((page) =>
      [...page.querySelectorAll('tbody tr')].map((tr) => [...(tr as HTMLTableRowElement).cells].map((cell) => wordsOf(cell))),
    );
    // Page 1: the shop, the heading and the item's first five lines with its figures beside them.
    expect(pieces).toEqual([
      [[['1'], ['Tyre', 'S1', 'S2', 'S3', 'S4'], ['Rs.', '900']]],
      [[[], ['S5', 'S6', 'S7', 'S8', 'S9', 'S10', 'S11', 'S12'], []]],
      [[[], ['S13', 'S14', 'S15', 'S16', 'S17', 'S18', 'S19', 'S20'], []]],
      [[['r2'], ['x']]],
    ]);
    for (const page of pages) expect(page.querySelector('thead')?.textContent).toBe('#Item');
    for (const cell of pages[0].querySelectorAll('tbody td')) expect((cell as HTMLElement).style.verticalAlign).toBe('top');
  });
});
