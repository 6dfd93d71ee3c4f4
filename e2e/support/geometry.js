import { readFileSync } from 'node:fs';

// Measurements of what the page draws, for the layout checks: each answers plain numbers or the
// offending elements, so a failed assertion says what is wrong where.

/**
 * The select boxes under `root` that are narrower than the browser would draw them to show
 * their longest choice whole: a copy of each, sized by its content, is measured beside it.
 */
export async function cutSelects(root) {
  return root.evaluate((container) =>
    [...container.querySelectorAll('select')].flatMap((select) => {
      const copy = select.cloneNode(true);
      copy.removeAttribute('id');
      copy.style.cssText = 'position:absolute;visibility:hidden;width:auto;max-width:none;min-width:0';
      select.parentElement.appendChild(copy);
      const needs = copy.getBoundingClientRect().width;
      copy.remove();
      const has = select.getBoundingClientRect().width;
      return has + 0.5 < needs ? [{ id: select.id, has: Math.round(has), needs: Math.round(needs) }] : [];
    }),
  );
}

/** The text boxes under `root` whose placeholder is wider than the room inside them. */
export async function cutPlaceholders(root) {
  return root.evaluate((container) =>
    [...container.querySelectorAll('input[placeholder]')].flatMap((input) => {
      const style = getComputedStyle(input);
      const pen = document.createElement('canvas').getContext('2d');
      pen.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const needs = pen.measureText(input.placeholder).width;
      const has = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
      return has + 0.5 < needs ? [{ placeholder: input.placeholder, has: Math.round(has), needs: Math.round(needs) }] : [];
    }),
  );
}

/**
 * The labels of text boxes and selects under `root` that wrap onto a second line, and the rows of
 * such fields whose boxes do not stand level (fields grouped by the top of their label).
 */
export async function unevenFields(root) {
  return root.evaluate((container) => {
    const fields = [...container.querySelectorAll('label[for]')]
      .map((label) => ({ label, control: document.getElementById(label.htmlFor) }))
      .filter(({ control }) => control?.matches('select, input:not([type=checkbox]):not([type=radio])'));
    const wrapped = fields
      .filter(({ label }) => label.getBoundingClientRect().height > 1.5 * parseFloat(getComputedStyle(label).lineHeight))
      .map(({ label }) => label.textContent);
    const rows = new Map();
    for (const { label, control } of fields) {
      const top = Math.round(label.getBoundingClientRect().top);
      rows.set(top, [...(rows.get(top) ?? []), { name: label.textContent, top: control.getBoundingClientRect().top }]);
    }
    const uneven = [...rows.values()].filter((row) => row.some((f) => Math.abs(f.top - row[0].top) > 1));
    return { wrapped, uneven };
  });
}

/** The distinct tops of the children of `list`: one entry while they stand on one line. */
export async function lineTops(list) {
  return list.evaluate((el) => [...new Set([...el.children].map((c) => Math.round(c.getBoundingClientRect().top)))]);
}

/** The gaps in pixels between the texts of neighbouring cells of the first row matching `rowSelector`. */
export async function textGaps(table, rowSelector) {
  return table.evaluate((el, selector) => {
    const cells = [...el.querySelector(selector).children].filter((cell) => cell.textContent.trim() !== '');
    const boxes = cells.map((cell) => {
      const range = document.createRange();
      range.selectNodeContents(cell);
      return { text: cell.textContent, rect: range.getBoundingClientRect() };
    });
    return boxes.slice(1).map((box, i) => ({
      between: `${boxes[i].text} | ${box.text}`,
      gap: Math.round(box.rect.left - boxes[i].rect.right),
    }));
  }, rowSelector);
}

/**
 * How far the focus ring of the focused element reaches past the visible area of its nearest
 * scrolling ancestor, per side, in pixels (all 0 when the ring shows whole).
 */
export async function clippedFocusRing(page) {
  return page.evaluate(() => {
    const el = document.activeElement;
    const spreads = [...getComputedStyle(el).boxShadow.matchAll(/(-?[\d.]+)px\s+(-?[\d.]+)px\s+(-?[\d.]+)px\s+(-?[\d.]+)px/g)];
    const ring = Math.max(0, ...spreads.map((m) => Number(m[4])));
    let box = el.parentElement;
    while (box !== document.documentElement && getComputedStyle(box).overflowX === 'visible' && getComputedStyle(box).overflowY === 'visible') {
      box = box.parentElement;
    }
    const r = el.getBoundingClientRect();
    const b = box.getBoundingClientRect();
    const inner = {
      left: b.left + box.clientLeft,
      top: b.top + box.clientTop,
      right: b.left + box.clientLeft + box.clientWidth,
      bottom: b.top + box.clientTop + box.clientHeight,
    };
    const past = (n) => Math.max(0, Math.round(n));
    return {
      ring,
      left: past(inner.left - (r.left - ring)),
      right: past(r.right + ring - inner.right),
      top: past(inner.top - (r.top - ring)),
      bottom: past(r.bottom + ring - inner.bottom),
    };
  });
}

/**
 * How the page lays out the words of `line`: how many lines they take, and the dates, times and
 * numbers among them that a line break cuts in two.
 */
export async function laidOutLines(line) {
  return line.evaluate((el) => {
    const tops = (range) => new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
    const texts = [];
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) texts.push(node);
    // Where the character at `offset` of the whole text stands: its text node and offset there.
    const at = (offset) => {
      for (const node of texts) {
        if (offset <= node.length) return [node, offset];
        offset -= node.length;
      }
      return [texts[texts.length - 1], texts[texts.length - 1].length];
    };
    const all = document.createRange();
    all.selectNodeContents(el);
    const cut = [];
    for (const match of el.textContent.matchAll(/\S*\d\S*/g)) {
      const range = document.createRange();
      range.setStart(...at(match.index));
      range.setEnd(...at(match.index + match[0].length));
      if (tops(range).size > 1) cut.push(match[0]);
    }
    return { lines: tops(all).size, cut };
  });
}

/** Whether `inner`'s box lies within `outer`'s, both on screen now. */
export async function insideBox(inner, outer) {
  const a = await inner.boundingBox();
  const b = await outer.boundingBox();
  return a.x >= b.x && a.y >= b.y && a.x + a.width <= b.x + b.width && a.y + a.height <= b.y + b.height;
}

/** The window's own scrolling: how far it is scrolled and how much further it could go. */
export async function windowScroll(page) {
  return page.evaluate(() => ({
    scrollY: window.scrollY,
    overflow: document.scrollingElement.scrollHeight - window.innerHeight,
  }));
}

/** The width and height a PNG file declares, and its length in bytes. */
export function pngSize(file) {
  const bytes = readFileSync(file);
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20), length: bytes.length };
}

/** The box of an element in the window, to check what a screenshot shows. */
export async function boxOf(locator) {
  const box = await locator.boundingBox();
  if (!box) throw new Error('the element is not laid out');
  return box;
}

/** Whether a box lies wholly inside the 1366 x 768 window the tests use: nothing of it cut off. */
export function inWindow(box) {
  return box.x >= 0 && box.y >= 0 && box.x + box.width <= 1366 && box.y + box.height <= 768;
}
