// What screens call: one wrapper per binding, under the binding's name, answering the command's
// data or throwing `CommandError` (see `unwrap`).

import { commands } from './bindings.gen';
import { unwrap, type CommandResult } from './result';

type Commands = typeof commands;

export type Api = {
  [K in keyof Commands]: Commands[K] extends (...args: infer A) => Promise<CommandResult<infer T>> ? (...args: A) => Promise<T> : never;
};

type AnyBinding = (...args: unknown[]) => Promise<CommandResult<unknown>>;

export const api = Object.fromEntries(
  Object.entries(commands).map(([name, binding]) => [name, (...args: unknown[]) => unwrap((binding as AnyBinding)(...args))]),
) as Api;
