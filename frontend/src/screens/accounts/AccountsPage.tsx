import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';
import { useSearchParams } from 'react-router-dom';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { TabBar } from '../../ui/TabBar';
import { accountTabs, tabFromParam, type AccountTab } from './accountTabs';
import { CashTab } from './CashTab';
import { MoneyTab } from './MoneyTab';
import { ReceivablesTab } from './ReceivablesTab';
import { RecoveryTab } from './RecoveryTab';
import { TipsTab } from './TipsTab';

function TabContent({ tab, today }: { tab: AccountTab; today: string }) {
  switch (tab) {
    case 'cash':
      return <CashTab today={today} />;
    case 'expenses':
      return <MoneyTab key="expense" kind="expense" today={today} />;
    case 'revenue':
      return <MoneyTab key="revenue" kind="revenue" today={today} />;
    case 'receivables':
      return <ReceivablesTab />;
    case 'recovery':
      return <RecoveryTab today={today} />;
    case 'tips':
      return <TipsTab />;
  }
}

/** The back-office money screen: the cash day, expenses, revenue, what customers owe, and tips. */
export function AccountsPage() {
  const { t } = useTranslation();
  const [params, setParams] = useSearchParams();
  const tab = tabFromParam(params.get('tab'));
  // Only for the shop's business date, which is the "today" of every tab.
  const context = useQuery(queries.posContext());

  let body;
  if (context.isError) body = <Alert variant="destructive">{errorText(t, context.error)}</Alert>;
  else if (!context.data) body = <p className="text-muted-foreground">{t('common.loading')}</p>;
  else body = <TabContent tab={tab} today={context.data.today} />;

  return (
    <div className="flex flex-col gap-4 p-6">
      <h1 className="text-3xl font-semibold">{t('money.title')}</h1>
      <TabBar
        label={t('money.title')}
        value={tab}
        onChange={(id) => setParams({ tab: id }, { replace: true })}
        tabs={accountTabs.map((id) => ({ id, label: t(`money.tabs.${id}`) }))}
      />
      {body}
    </div>
  );
}
