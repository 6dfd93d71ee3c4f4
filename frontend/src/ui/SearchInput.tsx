import { Search, X } from 'lucide-react';
import { useEffect, useRef, type KeyboardEvent, type Ref } from 'react';
import { useTranslation } from 'react-i18next';

import { classNames } from './classNames';

export interface SearchInputProps {
  value: string;
  onChange: (text: string) => void;
  placeholder: string;
  className?: string;
  autoFocus?: boolean;
}

function isTypingIn(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return ['INPUT', 'TEXTAREA', 'SELECT'].includes(target.tagName) || target.isContentEditable;
}

/**
 * A search box that "/" focuses from anywhere on the screen (unless the user is typing or a
 * dialog is open), and that Escape clears without letting the screen's own Escape handling run.
 * Its clear button empties it and puts the focus back in it, ready for the next search.
 */
export function SearchInput({ ref, value, onChange, placeholder, className, autoFocus }: SearchInputProps & { ref?: Ref<HTMLInputElement> }) {
  const { t } = useTranslation();
  const inner = useRef<HTMLInputElement | null>(null);

  useEffect(() => {
    const onKey = (e: globalThis.KeyboardEvent) => {
      if (e.key !== '/' || isTypingIn(e.target) || document.querySelector('[role="dialog"]')) return;
      e.preventDefault();
      inner.current?.focus();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key !== 'Escape' || value === '') return;
    e.stopPropagation();
    onChange('');
  };

  const setRefs = (el: HTMLInputElement | null) => {
    inner.current = el;
    if (typeof ref === 'function') ref(el);
    else if (ref) ref.current = el;
  };

  return (
    <div className={classNames('relative', className)}>
      <Search className="pointer-events-none absolute start-3 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground" aria-hidden="true" />
      <input
        ref={setRefs}
        type="search"
        value={value}
        placeholder={placeholder}
        aria-label={placeholder}
        autoFocus={autoFocus}
        onChange={(e) => onChange(e.target.value)}
        onKeyDown={onKeyDown}
        className="flex h-10 w-full rounded-md border border-input bg-background px-9 py-2 text-base placeholder:text-muted-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
      />
      {value !== '' && (
        <button
          type="button"
          aria-label={t('common.clear')}
          onClick={() => {
            onChange('');
            // The button goes with the text: without this the focus would fall to the page.
            inner.current?.focus();
          }}
          className="absolute end-2 top-1/2 -translate-y-1/2 rounded-sm p-1 text-muted-foreground hover:text-foreground"
        >
          <X className="h-4 w-4" aria-hidden="true" />
        </button>
      )}
    </div>
  );
}
