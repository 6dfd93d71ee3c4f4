/** Resolves in the second animation frame, once what was just rendered has been laid out. */
export function nextPaint(): Promise<void> {
  return new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done())));
}
