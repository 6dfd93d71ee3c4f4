// The search the product list sends, built from what the toolbar holds.

import type { Fits, ProductFilter } from '../../bridge/bindings.gen';

export const PAGE_STEP = 100;

/** The "Fits" boxes as typed. */
export interface FitsText {
  make: string;
  model: string;
  year: string;
}

export const noFits: FitsText = { make: '', model: '', year: '' };

/** No vehicle without a make; a year only when it is exactly four digits. */
export function fitsOf(text: FitsText): Fits | null {
  const make = text.make.trim();
  if (make === '') return null;
  const year = /^\d{4}$/.test(text.year.trim()) ? Number(text.year.trim()) : null;
  return { make, model: text.model.trim(), year };
}

export interface ListChoices {
  q: string;
  categoryId: number | null;
  includeInactive: boolean;
  lowStock: boolean;
  limit: number;
  fits: Fits | null;
}

export function listFilter(c: ListChoices): ProductFilter {
  return {
    q: c.q,
    categoryId: c.categoryId,
    kind: null,
    includeInactive: c.includeInactive,
    lowStock: c.lowStock,
    limit: c.limit,
    offset: 0,
    fits: c.fits,
  };
}
