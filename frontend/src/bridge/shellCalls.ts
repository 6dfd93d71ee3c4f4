// The road of the shell's own calls (their names and types are generated from the shell's
// description, in bindings.gen.ts). They go through the same invoke facility as commands, but are
// not commands: the answer comes as it is, and a refusal rejects with the shell's own value.

import type { ShellCallSignatures } from './bindings.gen';
import { invokeCommand } from './invoke';

export type ShellCallName = keyof ShellCallSignatures;

/** A call's argument object; a call that takes none is called without one. */
type ShellArgs<N extends ShellCallName> = ShellCallSignatures[N]['args'] extends Record<string, never> ? [] : [ShellCallSignatures[N]['args']];

/** Hands a shell call to the shell and answers its answer, typed as the shell's description says. */
export function callShell<N extends ShellCallName>(name: N, ...args: ShellArgs<N>): Promise<ShellCallSignatures[N]['answer']> {
  return invokeCommand(name, args[0]) as Promise<ShellCallSignatures[N]['answer']>;
}
