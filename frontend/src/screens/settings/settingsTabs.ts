// The tabs of the settings screen, in the order they show, and which one opens first.

export type SettingsTabId =
  | 'shop'
  | 'region'
  | 'business'
  | 'invoice'
  | 'users'
  | 'staff'
  | 'payments'
  | 'freeServices'
  | 'reminders'
  | 'retail'
  | 'coupons'
  | 'targets'
  | 'backup'
  | 'about';

interface SettingsTab {
  id: SettingsTabId;
  /** Shown only while this module is on. */
  module?: string;
}

export const settingsTabs: readonly SettingsTab[] = [
  { id: 'shop' },
  { id: 'region' },
  { id: 'business' },
  { id: 'invoice' },
  { id: 'users' },
  { id: 'staff' },
  { id: 'payments' },
  { id: 'freeServices', module: 'services' },
  { id: 'reminders' },
  { id: 'retail' },
  { id: 'coupons', module: 'coupons' },
  { id: 'targets', module: 'targets' },
  { id: 'backup' },
  { id: 'about' },
];

/** The tabs this shop shows, given the modules switched on. */
export function shownTabs(modules: readonly string[]): SettingsTabId[] {
  return settingsTabs.filter((tab) => !tab.module || modules.includes(tab.module)).map((tab) => tab.id);
}

/** The tab named by the address when it is shown, else the shop profile. */
export function initialTab(requested: string | null, shown: readonly SettingsTabId[]): SettingsTabId {
  return shown.find((id) => id === requested) ?? 'shop';
}
