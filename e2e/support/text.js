// What a part of the page shows in words, for checks where the words are the point: read from the
// page itself, so no picture reader's slips can fail a test.

/** The text `locator` shows as the page lays it out, every run of white space as one space. */
export async function shownText(locator) {
  return (await locator.innerText()).replace(/\s+/g, ' ').trim();
}

/** Asserts that `parts` appear in `text` in this order, each after the one before. */
export function assertInOrder(assert, text, parts) {
  let from = 0;
  for (const part of parts) {
    const at = text.indexOf(part, from);
    assert.ok(at >= 0, `"${part}" does not follow in: ${text.slice(from)}`);
    from = at + part.length;
  }
}
