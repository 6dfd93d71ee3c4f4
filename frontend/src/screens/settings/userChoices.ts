// The choices the users and staff editors offer, in the order they show.

import type { Permissions, Role, StaffRole } from '../../bridge/bindings.gen';

export const roleChoices: readonly Role[] = ['cashier', 'manager', 'admin'];

export type PermissionFlag = Exclude<keyof Permissions, 'maxDiscountKind' | 'maxDiscountValue'>;

export const permissionFlags: readonly PermissionFlag[] = [
  'canAddInventory',
  'canEditInvoice',
  'canDeleteInvoice',
  'canDeleteSupplier',
  'canSeeReports',
  'canSeeAnalytics',
  'canSeeExpenses',
  'canEditExpense',
  'canDeleteExpense',
  'canDownloadProducts',
  'canDownloadSales',
  'canDownloadPurchases',
  'showDashboardGraphs',
  'showDashboardStats',
];

export const staffRoles: readonly StaffRole[] = ['service_man', 'sales_person', 'mechanic', 'washer', 'other'];
