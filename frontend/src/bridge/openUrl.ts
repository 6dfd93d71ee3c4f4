// Loaded on demand (a separate script file) by the credit line: opens an address in the
// system's web browser through the shell's URL opener, which only accepts the maker's site.

import { shellCalls } from './bindings.gen';
import { callShell } from './shellCalls';

export function openUrl(url: string, withApp?: string): Promise<null> {
  return callShell(shellCalls.openUrl, withApp === undefined ? { url } : { url, with: withApp });
}
