// Categories are two levels deep. Lists show each top-level category followed at once by its own
// sub-categories, whatever order the answer gives, so a child never appears under a stranger.

import type { Category } from '../../bridge/bindings.gen';

/** Top-level categories in the given order, each directly followed by its sub-categories in the given order. */
export function treeOrder<C extends Pick<Category, 'id' | 'parentId'>>(categories: readonly C[]): C[] {
  const ids = new Set(categories.map((c) => c.id));
  // A sub-category whose parent is not in the list stands on its own, in its place.
  const isTop = (c: C) => c.parentId === null || !ids.has(c.parentId);
  return categories.filter(isTop).flatMap((top) => [top, ...categories.filter((c) => !isTop(c) && c.parentId === top.id)]);
}

/** The name a select shows: sub-categories indented with "— ". */
export function categoryOptionText(category: Pick<Category, 'parentId' | 'name'>): string {
  return category.parentId === null ? category.name : `— ${category.name}`;
}
