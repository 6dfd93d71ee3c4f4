import { describe, expect, it } from 'vitest';

import { categoryOptionText, treeOrder } from './categoryTree';

describe('category tree', () => {
  it('puts each sub-category right under its parent even when another top-level one sorts between', () => {
    const list = [
      { id: 1, parentId: null, name: 'Batteries' },
      { id: 2, parentId: null, name: 'Filters' },
      { id: 3, parentId: 1, name: 'Car batteries' },
      { id: 4, parentId: 2, name: 'Air filters' },
      { id: 5, parentId: 1, name: 'Bike batteries' },
      { id: 6, parentId: 99, name: 'Orphan' },
    ];
    expect(treeOrder(list).map((c) => c.id)).toEqual([1, 3, 5, 2, 4, 6]);
    expect(treeOrder(list).map(categoryOptionText)).toEqual([
      'Batteries',
      '— Car batteries',
      '— Bike batteries',
      'Filters',
      '— Air filters',
      '— Orphan',
    ]);
  });
});
