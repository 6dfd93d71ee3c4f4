// The navigation entries of the signed-in layout, in display order, with their gates. The page
// only hides what a user cannot use; the native side refuses whatever is called anyway.

import {
  BellRing,
  Boxes,
  ChartColumn,
  ClipboardList,
  FileText,
  House,
  Package,
  Receipt,
  Settings,
  Users,
  Wallet,
  type LucideIcon,
} from 'lucide-react';

import type { AppStatus, Module, Permissions, UserPublic } from '../bridge/bindings.gen';

type PermissionFlag = Exclude<keyof Permissions, 'maxDiscountKind' | 'maxDiscountValue'>;

export interface NavItem {
  path: string;
  /** A translation key, or an industry word resolved through `useTerm`. */
  label: { key: string } | { term: string };
  icon: LucideIcon;
  module?: Module;
  adminOnly?: boolean;
  permission?: PermissionFlag;
}

export const navItems: readonly NavItem[] = [
  { path: '/', label: { key: 'nav.home' }, icon: House },
  { path: '/job-cards', label: { key: 'nav.jobCards' }, icon: ClipboardList, module: 'job_cards' },
  { path: '/pos', label: { key: 'nav.pos' }, icon: Receipt },
  { path: '/sales', label: { key: 'nav.sales' }, icon: FileText },
  { path: '/due', label: { key: 'nav.due' }, icon: BellRing },
  { path: '/products', label: { term: 'products' }, icon: Package },
  { path: '/customers', label: { term: 'customers' }, icon: Users },
  { path: '/inventory', label: { key: 'nav.inventory' }, icon: Boxes },
  { path: '/accounts', label: { key: 'nav.accounts' }, icon: Wallet, permission: 'canSeeExpenses' },
  { path: '/reports', label: { key: 'nav.reports' }, icon: ChartColumn, permission: 'canSeeReports' },
  { path: '/settings', label: { key: 'nav.settings' }, icon: Settings, adminOnly: true },
];

/** The entries this user sees: module on, admin where needed, and the permission flag exactly true. */
export function visibleNavItems(status: Pick<AppStatus, 'modules' | 'permissions'>, user: Pick<UserPublic, 'role'>): NavItem[] {
  const admin = user.role === 'admin';
  return navItems.filter(
    (item) =>
      (!item.module || status.modules.includes(item.module)) &&
      (!item.adminOnly || admin) &&
      (!item.permission || admin || status.permissions?.[item.permission] === true),
  );
}

/** Home is active only on exactly "/"; every other entry also below its path. */
export function isNavItemActive(item: NavItem, pathname: string): boolean {
  if (item.path === '/') return pathname === '/';
  return pathname === item.path || pathname.startsWith(item.path + '/');
}
