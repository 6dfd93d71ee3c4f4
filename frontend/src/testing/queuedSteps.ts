import { waitFor } from '@testing-library/react';
import { expect, vi } from 'vitest';

/**
 * Watches the steps the page queues for after the current event (`setTimeout` with no delay, as
 * the focus moves after a dialog closes). `allRun` waits until at least one was queued since the
 * watch began and every one queued has run, so a test can check that what they left is as it
 * should be, not merely that a moment has passed.
 */
export function watchQueuedSteps(): { allRun: () => Promise<void> } {
  const original = window.setTimeout;
  let queued = 0;
  let pending = 0;
  vi.spyOn(window, 'setTimeout').mockImplementation(((step: (...args: unknown[]) => void, ms?: number, ...args: unknown[]) => {
    if (ms) return original(step, ms, ...args);
    queued += 1;
    pending += 1;
    return original(() => {
      pending -= 1;
      step(...args);
    }, 0);
  }) as typeof window.setTimeout);
  return {
    allRun: () => waitFor(() => expect({ queued: queued > 0, pending }).toEqual({ queued: true, pending: 0 })),
  };
}
