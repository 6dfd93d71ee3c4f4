// Every successful command call is announced here, and each query cache listening makes stale
// the key families the command writes (see `commandWrites`). Screens keep no lists of their own:
// a sale refreshes the stock list whether or not the counter knows that screen exists.

import type { QueryClient } from '@tanstack/react-query';

import { familiesWrittenBy } from './commandWrites';

type Listener = (command: string) => void;

const listeners = new Set<Listener>();

/** Called by the bridge once a command has answered with its data. */
export function announceSuccess(command: string): void {
  for (const listener of listeners) listener(command);
}

/**
 * Makes `client` invalidate what each successful write touches, from the moment of the call on;
 * answers the function that stops it. Active queries reload at once, the rest on next use.
 */
export function refreshAfterWrites(client: QueryClient): () => void {
  const listener: Listener = (command) => {
    for (const family of familiesWrittenBy(command)) void client.invalidateQueries({ queryKey: [family] });
  };
  listeners.add(listener);
  return () => listeners.delete(listener);
}
