// Screenshots of the whole window for the shopkeeper's eye, checked to be the window's full size
// and not a blank page.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { outputDir } from './app.js';
import { pngSize } from './geometry.js';

/** Saves the window as `name` in the output folder and checks what was saved. */
export async function shootWindow(page, name) {
  const file = join(outputDir, name);
  await page.screenshot({ path: file });
  const size = pngSize(file);
  assert.deepEqual([size.width, size.height], [1366, 768]);
  assert.ok(size.length > 20_000, `${name} looks empty (${size.length} bytes)`);
}
