const field = 'input:not([type="hidden"]):not(:disabled), select:not(:disabled), textarea:not(:disabled)';
const control = `${field}, button:not(:disabled), a[href], [tabindex]:not([tabindex="-1"])`;

/** The first field of `scope` the keyboard reaches, else its first control. */
function firstControl(scope: ParentNode): HTMLElement | null {
  const reachable = (selector: string) => Array.from(scope.querySelectorAll<HTMLElement>(selector)).find((el) => el.tabIndex >= 0) ?? null;
  return reachable(field) ?? reachable(control);
}

/**
 * Where the focus goes as a dialog has closed: back to the control that opened it; where that is
 * gone or disabled, or a key opened the dialog from the page itself, to the first field of what is
 * left (the dialog still open beneath, else the screen). Where something took the focus already
 * (a dialog that opened in its place), it stays there.
 */
export function returnFocusFromDialog(opener: Element | null) {
  const active = document.activeElement;
  if (active && active !== document.body && active.isConnected) return;
  if (opener instanceof HTMLElement && opener !== document.body && opener.isConnected) {
    opener.focus();
    // A control disabled meanwhile takes no focus.
    if (document.activeElement === opener) return;
  }
  const dialogs = document.querySelectorAll('[role="dialog"], [role="alertdialog"]');
  const scope = dialogs[dialogs.length - 1] ?? document.querySelector('main') ?? document.body;
  firstControl(scope)?.focus();
}
