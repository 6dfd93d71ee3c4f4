import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import { api } from '../../bridge/api';
import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { useStatus } from '../../app/StatusContext';
import { formatMoney } from '../../i18n/format';
import { Alert } from '../../ui/Alert';
import { Button } from '../../ui/Button';
import { managesCash } from './accountTabs';
import { tipGroups } from './tipGroups';

/** Unpaid tips, one line per staff member; a manager pays them out of the drawer. */
export function TipsTab() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const manages = managesCash(useStatus()?.session?.role);
  const { queryKey } = queries.tips(null);
  const tips = useQuery({ ...queries.tips(null), staleTime: 0 });
  const pay = useMutation({
    mutationFn: (staffId: number) => api.payTips(staffId),
    onSuccess: (left) => {
      queryClient.setQueryData(queryKey, left);
    },
  });
  const groups = tipGroups(tips.data ?? []);
  const failure = tips.isError ? tips.error : pay.isError ? pay.error : null;

  return (
    <div className="flex max-w-2xl flex-col gap-3">
      {failure && <Alert variant="destructive">{errorText(t, failure)}</Alert>}
      <ul data-testid="tips" className="flex flex-col rounded-lg border">
        {groups.map((group) => (
          <li key={group.staffId} className="flex items-center gap-3 border-b px-4 py-2 last:border-b-0">
            <span className="font-medium" dir="auto">
              {group.staff}
            </span>
            <span className="text-sm text-muted-foreground">{t('money.tipsCount', { count: group.count })}</span>
            <span className="ms-auto tabular font-semibold">{formatMoney(group.amountPaisa)}</span>
            {manages && (
              <Button size="sm" variant="outline" disabled={pay.isPending} onClick={() => pay.mutate(group.staffId)}>
                {t('money.payTips')}
              </Button>
            )}
          </li>
        ))}
        {tips.isSuccess && groups.length === 0 && <li className="p-6 text-center text-muted-foreground">{t('money.noTips')}</li>}
      </ul>
    </div>
  );
}
