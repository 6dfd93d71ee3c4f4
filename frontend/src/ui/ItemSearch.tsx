import { keepPreviousData, useQuery } from '@tanstack/react-query';
import { ScanBarcode } from 'lucide-react';
import { useEffect, useRef, useState, type KeyboardEvent, type Ref } from 'react';
import { useTranslation } from 'react-i18next';

import { api } from '../bridge/api';
import type { Fits, ProductFilter, ProductRow } from '../bridge/bindings.gen';
import { queries } from '../bridge/queries';
import { ItemSuggestion } from './ItemSuggestion';
import { parseQtyCode } from './parseQtyCode';
import { pickExactMatch } from './pickExactMatch';
import { useDebounced } from './useDebounced';

export interface ItemSearchProps {
  /** Called for every item added, with the quantity in milli-units. */
  onAdd: (row: ProductRow, qtyMilli: number) => void;
  placeholder: string;
  autoFocus?: boolean;
  /** Narrows every search to parts that fit this vehicle. */
  fits?: Fits | null;
}

const SUGGESTIONS = 8;
const LOOKUP_LIMIT = 5;
/** A scanned barcode or a weighing-scale label: digits only, at least eight of them. */
const SCANNED = /^\d{8,}$/;

function filterFor(q: string, limit: number, fits: Fits | null): ProductFilter {
  return { q, categoryId: null, kind: null, includeInactive: false, lowStock: false, limit, offset: 0, fits };
}

/**
 * The box through which a screen adds items: typing with suggestions, a barcode scanner (which
 * types the code and presses Enter), weighing-scale labels, and a quantity before the code
 * ("3*code"). Looked-up codes are added one after another in the order they were entered, so
 * fast scans never swap places.
 */
export function ItemSearch({ ref, onAdd, placeholder, autoFocus, fits = null }: ItemSearchProps & { ref?: Ref<HTMLInputElement> }) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const [highlight, setHighlight] = useState(0);
  const [notFound, setNotFound] = useState<string | null>(null);
  const queue = useRef<Promise<void>>(Promise.resolve());
  // Lookups answer after later renders: they must reach the screen's current handler.
  const latestOnAdd = useRef(onAdd);
  useEffect(() => {
    latestOnAdd.current = onAdd;
  });

  const typed = parseQtyCode(text);
  const debouncedCode = useDebounced(typed.code, 150);
  const filter = filterFor(debouncedCode, SUGGESTIONS, fits);
  const search = useQuery({ ...queries.products(filter), enabled: debouncedCode !== '', placeholderData: keepPreviousData });
  const shown = text.trim() !== '' && debouncedCode !== '';
  const rows = shown && !search.isError ? (search.data?.rows ?? []) : [];

  const add = (row: ProductRow, qtyMilli: number) => {
    latestOnAdd.current(row, qtyMilli);
    setNotFound(null);
  };

  const enqueue = (lookup: () => Promise<void>) => {
    // Every lookup handles its own failure; a fault in the screen's handler must not stop the queue.
    queue.current = queue.current.then(lookup).catch((e: unknown) => console.error('item lookup failed:', e));
  };

  const searchAndAdd = async (code: string, qtyMilli: number) => {
    try {
      const page = await api.searchProducts(filterFor(code, LOOKUP_LIMIT, fits));
      const match = pickExactMatch(page.rows, code);
      if (match) add(match, qtyMilli);
      else setNotFound(code);
    } catch {
      setNotFound(code);
    }
  };

  const scanAndAdd = async (code: string, qtyMilli: number) => {
    try {
      const hit = await api.resolveScale(code);
      // A scale label carries its own weight; the line starts in the item's base unit.
      if (hit) add({ ...hit.row, saleUnitId: null, salePricePaisa: null }, hit.qtyMilli);
      else await searchAndAdd(code, qtyMilli);
    } catch {
      setNotFound(code);
    }
  };

  const commit = () => {
    const { code, qtyMilli } = typed;
    if (code === '') return;
    setText('');
    setHighlight(0);
    if (SCANNED.test(code)) return enqueue(() => scanAndAdd(code, qtyMilli));
    const ownSuggestions = debouncedCode === code && search.isSuccess && !search.isPlaceholderData && rows.length > 0;
    if (!ownSuggestions) return enqueue(() => searchAndAdd(code, qtyMilli));
    const chosen = highlight > 0 ? rows[Math.min(highlight, rows.length - 1)] : pickExactMatch(rows, code);
    if (chosen) add(chosen, qtyMilli);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLInputElement>) => {
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      setHighlight((h) => Math.max(0, Math.min(h + 1, rows.length - 1)));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      setHighlight((h) => Math.max(h - 1, 0));
    } else if (e.key === 'Enter' && !e.ctrlKey && !e.metaKey) {
      e.preventDefault();
      commit();
    } else if (e.key === 'Escape' && text !== '') {
      e.stopPropagation();
      setText('');
      setNotFound(null);
    }
  };

  const pick = (row: ProductRow) => {
    add(row, typed.qtyMilli);
    setText('');
    setHighlight(0);
  };

  return (
    <div className="relative">
      <ScanBarcode className="pointer-events-none absolute start-3 top-6 h-5 w-5 -translate-y-1/2 text-muted-foreground" aria-hidden="true" />
      <input
        ref={ref}
        type="text"
        data-testid="item-search"
        autoComplete="off"
        autoFocus={autoFocus}
        placeholder={placeholder}
        aria-label={placeholder}
        value={text}
        onChange={(e) => {
          setText(e.target.value);
          setHighlight(0);
          setNotFound(null);
        }}
        onKeyDown={onKeyDown}
        className="flex h-12 w-full rounded-md border border-input bg-background pe-3 ps-11 text-lg placeholder:text-muted-foreground focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
      />
      {notFound !== null && (
        <p role="alert" className="mt-1 text-sm text-destructive">
          {t('pos.notFound', { code: notFound })}
        </p>
      )}
      {rows.length > 0 && (
        <ul
          role="listbox"
          aria-label={t('pos.suggestions')}
          className="absolute inset-x-0 top-full z-40 mt-1 max-h-80 overflow-y-auto rounded-md border bg-background shadow-lg"
        >
          {rows.map((row, i) => (
            <ItemSuggestion key={row.variantId} row={row} highlighted={i === highlight} onPick={() => pick(row)} />
          ))}
        </ul>
      )}
    </div>
  );
}
