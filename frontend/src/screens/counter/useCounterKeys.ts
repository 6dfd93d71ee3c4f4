import { useEffect, useRef } from 'react';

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
  return (
    (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || target instanceof HTMLSelectElement) &&
    target.value !== ''
  );
}

/**
 * The counter's shortcuts, on the window for the screen's life and wherever the focus is. While a
 * dialog is open they are its own keys, but for Ctrl+P: the browser's own print would put a blank
 * page out (the picker opens by itself after a workshop's sale), so the last bill is reprinted
 * then too. Escape in a field holding a value belongs to the field.
 */
export function useCounterKeys(keys: CounterKeys) {
  const latest = useRef(keys);
  latest.current = keys;

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const ctrl = e.ctrlKey || e.metaKey;
      const k = latest.current;
      if (ctrl && e.key.toLowerCase() === 'p') {
        e.preventDefault();
        k.reprint();
        return;
      }
      if (document.querySelector('[role="dialog"]')) return;
      const table: Partial<Record<string, () => void>> = ctrl
        ? { Enter: k.save }
        : { F2: k.pickCustomer, F3: k.focusItem, F4: k.focusPayment, F8: k.hold, F9: k.repeat };
      const action = table[e.key];
      if (action) {
        e.preventDefault();
        action();
      } else if (e.key === 'Escape' && !ctrl && !isFilledField(e.target)) {
        e.preventDefault();
        k.escape();
      }
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
