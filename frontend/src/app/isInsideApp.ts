/**
 * True inside the desktop window: the shell's bridge object is present and the browser bridge's
 * flag is not set. Browser mode prints and opens addresses with the browser's own means.
 */
export function isInsideApp(): boolean {
  return typeof window !== 'undefined' && window.__TDM_IPC__ !== undefined && !window.__BROWSER_BRIDGE__;
}
