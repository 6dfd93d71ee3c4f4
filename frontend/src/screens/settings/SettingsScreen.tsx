import { useState, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router-dom';

import { useStatus } from '../../app/StatusContext';
import { classNames } from '../../ui/classNames';
import { AboutTab } from './AboutTab';
import { BackupTab } from './BackupTab';
import { BusinessTab } from './BusinessTab';
import { CouponsTab } from './CouponsTab';
import { FreeServicesTab } from './FreeServicesTab';
import { InvoiceSettingsTab } from './InvoiceSettingsTab';
import { PaymentTypesTab } from './PaymentTypesTab';
import { RegionTab } from './RegionTab';
import { RemindersTab } from './RemindersTab';
import { RetailTab } from './RetailTab';
import { initialTab, shownTabs, type SettingsTabId } from './settingsTabs';
import { ShopProfileTab } from './ShopProfileTab';
import { StaffTab } from './StaffTab';
import { TargetsTab } from './TargetsTab';
import { UsersTab } from './UsersTab';

const panels: Record<SettingsTabId, () => ReactNode> = {
  shop: () => <ShopProfileTab />,
  region: () => <RegionTab />,
  business: () => <BusinessTab />,
  invoice: () => <InvoiceSettingsTab />,
  users: () => <UsersTab />,
  staff: () => <StaffTab />,
  payments: () => <PaymentTypesTab />,
  freeServices: () => <FreeServicesTab />,
  reminders: () => <RemindersTab />,
  retail: () => <RetailTab />,
  coupons: () => <CouponsTab />,
  targets: () => <TargetsTab />,
  backup: () => <BackupTab />,
  about: () => <AboutTab />,
};

/**
 * The owner's settings: a strip of tabs and the selected tab's panel. Only the selected panel is
 * mounted, so each tab loads its data when opened. The address picks the first tab once.
 */
export function SettingsScreen() {
  const { t } = useTranslation();
  const modules = useStatus()?.modules ?? [];
  const tabs = shownTabs(modules);
  const [params] = useSearchParams();
  const [chosen, setChosen] = useState(() => initialTab(params.get('tab'), tabs));
  // A tab whose module was just switched off falls back to the shop profile.
  const selected = tabs.includes(chosen) ? chosen : 'shop';

  return (
    <div className="mx-auto flex max-w-6xl flex-col gap-4 p-6">
      <h1 className="text-3xl font-semibold">{t('settings.title')}</h1>
      <div role="tablist" className="flex flex-wrap border-b">
        {tabs.map((id) => (
          <button
            key={id}
            type="button"
            role="tab"
            aria-selected={id === selected}
            onClick={() => setChosen(id)}
            className={classNames(
              '-mb-px border-b-2 px-4 py-2 text-base font-medium transition-colors',
              id === selected ? 'border-primary text-primary' : 'border-transparent text-muted-foreground hover:text-foreground',
            )}
          >
            {t(`settings.tabs.${id}`)}
          </button>
        ))}
      </div>
      <div role="tabpanel">{panels[selected]()}</div>
    </div>
  );
}
