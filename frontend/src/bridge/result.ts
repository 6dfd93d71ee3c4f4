// Tagged results and the rule that turns them into data or a thrown `CommandError`.
//
// A binding never throws for a command's own failure: it answers {status: "error", error}. Only
// a fault of the page or the shell (a rejection with an Error) is thrown on. `unwrap` then gives
// screens plain data or one error type, so no screen looks at the shapes underneath.

import type { TFunction } from 'i18next';

import { announceSuccess } from './afterWrite';
import type { ApiError } from './bindings.gen';
import { CommandError } from './CommandError';
import { invokeCommand } from './invoke';

export type CommandResult<T> = { status: 'ok'; data: T } | { status: 'error'; error: unknown };

/** Whether a failure value is the error record every command answers with. */
export function isApiError(value: unknown): value is ApiError {
  if (typeof value !== 'object' || value === null) return false;
  const v = value as Record<string, unknown>;
  return typeof v.code === 'string' && typeof v.messageKey === 'string';
}

/** The body of every generated binding. */
export async function callCommand<T>(name: string, args?: object): Promise<CommandResult<T>> {
  try {
    const data = (await invokeCommand(name, args)) as T;
    announceSuccess(name);
    return { status: 'ok', data };
  } catch (e) {
    if (e instanceof Error) throw e;
    return { status: 'error', error: e };
  }
}

const internal = () => new CommandError('internal', 'errors.internal');

/**
 * The data of a binding's answer, or a thrown `CommandError`: the native code and key for an
 * error record; "internal" (logged) for a fault of the page or shell, or for a failure value
 * that is not an error record, such as the shell's plain-text refusal of undecodable arguments.
 */
export async function unwrap<T>(pending: Promise<CommandResult<T>>): Promise<T> {
  let answer: CommandResult<T>;
  try {
    answer = await pending;
  } catch (e) {
    console.error(e);
    throw internal();
  }
  if (answer.status === 'ok') return answer.data;
  if (isApiError(answer.error)) throw new CommandError(answer.error.code, answer.error.messageKey);
  console.error('command failed without an error record:', answer.error);
  throw internal();
}

/** True for the two failures that mean the session is gone: the page then reloads the status. */
export function isSessionError(e: unknown): boolean {
  return e instanceof CommandError && (e.code === 'not_authenticated' || e.code === 'session_expired');
}

/** Whether a thrown value is the refusal with this message key: a form marks the field it names. */
export function refusedWith(e: unknown, messageKey: string): boolean {
  return e instanceof CommandError && e.messageKey === messageKey;
}

/** The text a screen shows for a thrown value; anything unknown reads as the internal-error text. */
export function errorText(t: TFunction, e: unknown): string {
  const fallback = t('errors.internal');
  if (e instanceof CommandError) return t(e.messageKey, { defaultValue: fallback });
  return fallback;
}
