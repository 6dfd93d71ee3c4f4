import { describe, expect, it } from 'vitest';

import type { Module, Permissions } from '../bridge/bindings.gen';
import { isNavItemActive, navItems, visibleNavItems } from './navItems';

const noFlags: Permissions = {
  canAddInventory: false,
  canEditInvoice: false,
  canDeleteInvoice: false,
  canDeleteSupplier: false,
  canSeeAnalytics: false,
  canSeeExpenses: false,
  canSeeReports: false,
  canEditExpense: false,
  canDeleteExpense: false,
  canDownloadProducts: false,
  canDownloadSales: false,
  canDownloadPurchases: false,
  showDashboardGraphs: false,
  showDashboardStats: false,
  maxDiscountKind: 'none',
  maxDiscountValue: 0,
};

const paths = (modules: Module[], permissions: Permissions | null, role: 'admin' | 'manager' | 'cashier') =>
  visibleNavItems({ modules, permissions }, { role }).map((i) => i.path);

describe('visibleNavItems', () => {
  it('shows a cashier who may see reports but not expenses the plain entries and Reports, in order', () => {
    expect(paths([], { ...noFlags, canSeeReports: true }, 'cashier')).toEqual([
      '/',
      '/pos',
      '/sales',
      '/due',
      '/products',
      '/customers',
      '/inventory',
      '/reports',
    ]);
  });

  it('shows an owner every entry whatever the permission record holds', () => {
    expect(paths(['job_cards'], null, 'admin')).toEqual(navItems.map((i) => i.path));
    expect(paths(['job_cards'], noFlags, 'admin')).toEqual(navItems.map((i) => i.path));
  });

  it.each<[string, Module[], Permissions | null, 'manager' | 'cashier', string, boolean]>([
    ['job cards need the module', [], noFlags, 'manager', '/job-cards', false],
    ['job cards with the module', ['job_cards'], noFlags, 'cashier', '/job-cards', true],
    ['settings are for owners only', [], { ...noFlags, canSeeExpenses: true, canSeeReports: true }, 'manager', '/settings', false],
    ['accounts follow canSeeExpenses', [], { ...noFlags, canSeeExpenses: true }, 'manager', '/accounts', true],
    ['a missing permission record hides gated entries', [], null, 'manager', '/accounts', false],
    ['a missing permission record hides reports', [], null, 'manager', '/reports', false],
  ])('%s', (_name, modules, permissions, role, path, shown) => {
    expect(paths(modules, permissions, role).includes(path)).toBe(shown);
  });
});

describe('isNavItemActive', () => {
  it.each([
    ['/', '/', true],
    ['/', '/pos', false],
    ['/products', '/products', true],
    ['/products', '/products/12', true],
    ['/products', '/products-old', false],
  ])('the entry %s at %s is active: %s', (path, pathname, active) => {
    const item = navItems.find((i) => i.path === path)!;
    expect(isNavItemActive(item, pathname)).toBe(active);
  });
});
