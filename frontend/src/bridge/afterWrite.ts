// Every successful command call is announced here, and each query cache listening makes stale
// the key families the command writes (see `commandWrites.gen.ts`). Screens keep no lists of
// their own: a sale refreshes the stock list whether or not the counter knows that screen exists.

import type { QueryClient } from '@tanstack/react-query';

import { commandWrites, type CommandWrites } from './commandWrites.gen';
import type { QueryKeyName } from './queryKeys';

type Listener = (command: string) => void;

/** The key families a successful call of `command` makes stale; none for a read. */
function familiesWrittenBy(command: string): readonly QueryKeyName[] {
  const writes: CommandWrites | undefined = (commandWrites as Record<string, CommandWrites>)[command];
  return writes === undefined || writes === 'reads' ? [] : writes;
}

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
