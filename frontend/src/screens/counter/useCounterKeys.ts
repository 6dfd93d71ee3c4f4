import { useEffect, useEffectEvent } from 'react';

export interface CounterKeys {
  pickCustomer: () => void;
  focusItem: () => void;
  focusPayment: () => void;
  hold: () => void;
  repeat: () => void;
  save: () => void;
  reprint: () => void;
  escape: () => void;
}

function isFilledField(target: EventTarget | null): boolean {
  return (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) && target.value !== '';
}

/**
 * The counter's shortcuts, on the window for the screen's life and wherever the focus is. While a
 * dialog is open they are its own keys, but for Ctrl+P: the browser's own print would put a blank
 * page out (the picker opens by itself after a workshop's sale), so the last bill is reprinted
 * then too. Escape in a field holding a value belongs to the field.
 */
export function useCounterKeys(keys: CounterKeys) {
  // Reads the keys of the latest render, while the listener stays the one added at mount.
  const onKey = useEffectEvent((e: KeyboardEvent) => {
    const ctrl = e.ctrlKey || e.metaKey;
    if (ctrl && e.key.toLowerCase() === 'p') {
      e.preventDefault();
      keys.reprint();
      return;
    }
    if (document.querySelector('[role="dialog"]')) return;
    const table: Partial<Record<string, () => void>> = ctrl
      ? { Enter: keys.save }
      : { F2: keys.pickCustomer, F3: keys.focusItem, F4: keys.focusPayment, F8: keys.hold, F9: keys.repeat };
    const action = table[e.key];
    if (action) {
      e.preventDefault();
      action();
    } else if (e.key === 'Escape' && !ctrl && !isFilledField(e.target)) {
      e.preventDefault();
      keys.escape();
    }
  });

  useEffect(() => {
    const listener = (e: KeyboardEvent) => onKey(e);
    window.addEventListener('keydown', listener);
    return () => window.removeEventListener('keydown', listener);
  }, []);
}
