// The page's one road to the native side. In the desktop window the shell defines
// `window.__TDM_IPC__` before the page's script runs; in browser mode the bridge script served
// beside the page defines the same object (and sets `__BROWSER_BRIDGE__`). Nothing else in the
// page touches either.

/** The shell's invoke facility: a command (or granted shell call) name and one argument object. */
export interface CommandTransport {
  invoke(name: string, args: object): Promise<unknown>;
}

declare global {
  interface Window {
    __TDM_IPC__?: CommandTransport;
    __BROWSER_BRIDGE__?: boolean;
  }
}

export function commandTransport(): CommandTransport | undefined {
  return typeof window === 'undefined' ? undefined : window.__TDM_IPC__;
}

/**
 * Hands `name` and `args` (an empty object when left out) to the shell and answers its promise
 * as it is: resolved with the JSON result, rejected with the failure value. Without a shell the
 * promise rejects with an Error, which the bridge treats as an internal fault.
 */
export function invokeCommand(name: string, args: object = {}): Promise<unknown> {
  const transport = commandTransport();
  if (!transport) return Promise.reject(new Error(`no command bridge in this window (calling ${name})`));
  try {
    return transport.invoke(name, args);
  } catch (e) {
    return Promise.reject(e);
  }
}
