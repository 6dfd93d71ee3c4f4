// Waiting on something outside the page (a log line, a file, the screen of a real window), which
// Playwright's own waits cannot see: look again every little while until it holds.
import assert from 'node:assert/strict';

/** Answers after `ms`: the gap between two looks at something that changes on its own. */
export const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Looks at `check` until it answers something truthy and answers that; fails once `ms` have passed.
 * `what` names the awaited thing in the failure, or is a function that tells what is seen instead.
 */
export async function waitFor(check, what, { ms = 60_000, every = 250 } = {}) {
  for (const end = Date.now() + ms; Date.now() < end; await pause(every)) {
    const found = await check();
    if (found) return found;
  }
  assert.fail(typeof what === 'function' ? what() : 'timed out waiting for ' + what);
}
