// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { paginate } from './paginate';

// jsdom lays nothing out: each element here stands where its data-y and data-h say, data-w wide.
beforeEach(() => {
  vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
    const [y, h, w] = ['y', 'h', 'w'].map((k) => Number(this.getAttribute(`data-${k}`) ?? 0));
    return { top: y, bottom: y + h, height: h, width: w } as DOMRect;
  });
});

afterEach(() => {
  vi.restoreAllMocks();
  document.body.replaceChildren();
});

/** A printout: a title `titleHeight` high, then a table of `rows` rows 20 px high under a 20 px heading. */
function printout(titleHeight: number, rows: number): HTMLElement {
  const flow = document.createElement('div');
  const top = titleHeight;
  const bottom = top + 20 * (rows + 1);
  const body = Array.from({ length: rows }, (_, i) => `<tr data-y="${top + 20 * (i + 1)}" data-h="20"><td>r${i}</td><td>x</td></tr>`);
  flow.innerHTML = `
    <div data-testid="doc" data-y="0" data-h="${bottom}">
      <div data-y="0" data-h="${titleHeight}">Title</div>
      <table style="margin-top: 6px" data-y="${top}" data-h="${bottom - top}">
        <thead data-y="${top}" data-h="20"><tr data-y="${top}" data-h="20"><th data-w="30">#</th><th data-w="70">Item</th></tr></thead>
        <tbody>${body.join('')}</tbody>
      </table>
    </div>`;
  flow.dataset.h = String(bottom);
  document.body.append(flow);
  return flow;
}

const rowsOf = (page: Element) => [...page.querySelectorAll('tbody tr')].map((row) => row.firstElementChild?.textContent);

describe('paginate', () => {
  it('leaves a printout that fits its page as it is', () => {
    const pages = document.createElement('div');
    expect(paginate(printout(40, 5), pages, 200)).toBeUndefined();
    expect(pages.children).toHaveLength(0);
  });

  it('ends each page before the row that would overflow it, each page under the heading, columns as on the first', () => {
    const flow = printout(40, 22);
    const pages = document.createElement('div');
    expect(paginate(flow, pages, 200)).toBe(3);
    const printed = [...pages.children];
    expect(printed.map((page) => page.className)).toEqual(['print-page', 'print-page', 'print-page']);
    // 200 px less the slack: the title and six rows, then eight rows under the heading, then the rest.
    expect(printed.map(rowsOf)).toEqual([
      ['r0', 'r1', 'r2', 'r3', 'r4', 'r5'],
      ['r6', 'r7', 'r8', 'r9', 'r10', 'r11', 'r12', 'r13'],
      ['r14', 'r15', 'r16', 'r17', 'r18', 'r19', 'r20', 'r21'],
    ]);
    for (const page of printed) {
      expect(page.querySelector('thead')?.textContent).toBe('#Item');
      expect([...page.querySelectorAll('col')].map((col) => (col as HTMLElement).style.width)).toEqual(['30px', '70px']);
      expect(page.querySelector('table')?.style.tableLayout).toBe('fixed');
    }
    expect(printed[1].querySelector('table')?.style.marginTop).toBe('0px');
    expect(pages.querySelector('[data-testid]')).toBeNull();
    // What React drew is left alone.
    expect(rowsOf(flow)).toHaveLength(22);
    expect(flow.querySelector('col')).toBeNull();
  });

  it('never leaves a heading alone at the foot of a page: the table goes on with its first row', () => {
    const pages = document.createElement('div');
    expect(paginate(printout(170, 3), pages, 200)).toBe(2);
    const [first, second] = [...pages.children];
    expect(first.querySelector('table')).toBeNull();
    expect(first.textContent?.trim()).toBe('Title');
    expect(rowsOf(second)).toEqual(['r0', 'r1', 'r2']);
    expect(second.querySelectorAll('thead')).toHaveLength(1);
  });
});
