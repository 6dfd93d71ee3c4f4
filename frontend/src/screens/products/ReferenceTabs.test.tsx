// @vitest-environment jsdom
import { cleanup, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';

import '../../i18n/i18n';
import type { Category, ConversionRow, UnitRow } from '../../bridge/bindings.gen';
import { callsOf, installBridge, refusal } from '../../testing/fakeBridge';
import { BrandsTab } from './BrandsTab';
import { CategoriesTab } from './CategoriesTab';
import { newCategory } from './CategoryForm';
import { renderInShop } from './productTestKit';
import { UnitsTab } from './UnitsTab';

afterEach(() => {
  cleanup();
  delete window.__TDM_IPC__;
});

function category(id: number, name: string, parentId: number | null = null): Category {
  return { ...newCategory, id, parentId, name, sortOrder: 0, products: id } as Category;
}

describe('CategoriesTab', () => {
  const list = [category(1, 'Batteries'), category(2, 'Filters'), category(3, 'Car batteries', 1)];

  it('lists each sub-category under its parent, and the parent choice leaves out the category itself', async () => {
    installBridge({ list_categories: () => list });
    renderInShop(<CategoriesTab />);
    await screen.findByText('Car batteries');
    const names = screen
      .getAllByRole('row')
      .slice(1)
      .map((r) => within(r).getAllByRole('cell')[0].textContent);
    expect(names).toEqual(['Batteries', 'Car batteries', 'Filters']);
    fireEvent.click(within(screen.getAllByRole('row')[1]).getByRole('button', { name: 'Edit' }));
    const parents = within(screen.getByRole('combobox', { name: 'Inside' }))
      .getAllByRole('option')
      .map((o) => o.textContent);
    expect(parents).toEqual(['Top level', 'Filters']);
  });

  it('moves a sub-category to the top level and puts the answered list on screen', async () => {
    const invoke = installBridge({ list_categories: () => list, save_category: () => [...list.slice(0, 2), { ...list[2], parentId: null }] });
    renderInShop(<CategoriesTab />);
    await screen.findByText('Car batteries');
    fireEvent.click(within(screen.getAllByRole('row')[2]).getByRole('button', { name: 'Edit' }));
    fireEvent.change(screen.getByRole('combobox', { name: 'Inside' }), { target: { value: '' } });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
    expect(callsOf(invoke, 'save_category')[0]).toMatchObject({ id: 3, input: { parentId: null, name: 'Car batteries', color: '#1F2A66' } });
    const names = screen
      .getAllByRole('row')
      .slice(1)
      .map((r) => within(r).getAllByRole('cell')[0].textContent);
    expect(names).toEqual(['Batteries', 'Filters', 'Car batteries']);
  });
});

describe('BrandsTab', () => {
  it('adds a brand by name and switches one off', async () => {
    const invoke = installBridge({
      list_brands: () => [{ id: 1, name: 'Shell', isActive: true, products: 3 }],
      save_brand: (args) => [
        { id: 1, name: 'Shell', isActive: true, products: 3 },
        { id: 2, name: String(args.name), isActive: true, products: 0 },
      ],
    });
    renderInShop(<BrandsTab />);
    await screen.findByText('Shell');
    fireEvent.change(screen.getByRole('textbox', { name: 'Brand name' }), { target: { value: 'Total' } });
    fireEvent.click(screen.getByRole('button', { name: 'Add brand' }));
    await screen.findByText('Total');
    expect((screen.getByRole('textbox', { name: 'Brand name' }) as HTMLInputElement).value).toBe('');
    fireEvent.click(within(screen.getAllByRole('row')[1]).getByRole('button', { name: 'Inactive' }));
    await waitFor(() =>
      expect(callsOf(invoke, 'save_brand')).toEqual([
        { id: null, name: 'Total', isActive: true },
        { id: 1, name: 'Shell', isActive: false },
      ]),
    );
  });
});

describe('UnitsTab', () => {
  const units: UnitRow[] = [
    { id: 1, code: 'kg', name: 'Kilogram', isFractional: true, isActive: true, products: 4 },
    { id: 2, code: 'g', name: 'Gram', isFractional: true, isActive: true, products: 0 },
  ];
  const conversions: ConversionRow[] = [{ id: 5, fromUnitId: 1, fromCode: 'kg', toUnitId: 2, toCode: 'g', factorMilli: 1_000_000 }];

  it('shows a unit that products use still active when switching it off is refused', async () => {
    installBridge({
      list_all_units: () => units,
      list_unit_conversions: () => conversions,
      save_unit: () => {
        throw refusal('validation', 'errors.unitInUse');
      },
    });
    renderInShop(<UnitsTab />);
    const row = (await screen.findByText('Kilogram')).closest('tr') as HTMLElement;
    fireEvent.click(within(row).getByRole('button', { name: 'Inactive' }));
    expect(await screen.findByText('Items use this unit, so it cannot be switched off.')).toBeTruthy();
    expect(within(row).getByRole('button', { name: 'Inactive' })).toBeTruthy();
  });

  it('refuses an unreadable factor, and saving an edited conversion keeps its id and refreshes the units items are sold in', async () => {
    const invoke = installBridge({ list_all_units: () => units, list_unit_conversions: () => conversions, save_unit_conversion: () => conversions });
    const { client } = renderInShop(<UnitsTab />);
    const invalidate = vi.spyOn(client, 'invalidateQueries');
    fireEvent.click(await screen.findByRole('button', { name: 'Edit 1 kg = 1,000 g' }));
    const factor = screen.getByRole('textbox', { name: 'How many' }) as HTMLInputElement;
    expect(factor.value).toBe('1000');
    const save = screen.getByRole('button', { name: 'Save' }) as HTMLButtonElement;
    for (const typed of ['0', '1,5']) {
      fireEvent.change(factor, { target: { value: typed } });
      expect([factor.getAttribute('aria-invalid'), save.disabled]).toEqual(['true', true]);
    }
    fireEvent.change(factor, { target: { value: '1000' } });
    fireEvent.click(save);
    await waitFor(() =>
      expect(callsOf(invoke, 'save_unit_conversion')).toEqual([{ id: 5, input: { fromUnitId: 1, toUnitId: 2, factorMilli: 1_000_000 } }]),
    );
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ['productUnits'] });
    expect(factor.value).toBe('');
  });
});
