// A busy machine, made on purpose: what a user sees on a loaded shop computer, where every start
// and every draw comes late.
import { spawn } from 'node:child_process';
import { availableParallelism } from 'node:os';

/**
 * Starts a busy loop on every second processor, each ended after `seconds` at the latest (so that
 * a test that fails cannot leave them running); answers the function that ends them at once.
 */
export function loadHalfTheProcessors(seconds = 360) {
  const loops = Array.from({ length: Math.max(1, availableParallelism() >> 1) }, () =>
    spawn('timeout', [String(seconds), 'sh', '-c', 'while :; do :; done'], { stdio: 'ignore' }),
  );
  return () => {
    for (const loop of loops) loop.kill('SIGTERM');
  };
}
