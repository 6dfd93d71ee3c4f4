import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import { useModule, useStatus } from '../../../app/StatusContext';
import { queries } from '../../../bridge/queries';
import { errorText } from '../../../bridge/result';
import { Alert } from '../../../ui/Alert';
import { Dialog } from '../../../ui/Dialog';
import { DialogContent } from '../../../ui/DialogContent';
import { DialogHeader } from '../../../ui/DialogHeader';
import { DialogTitle } from '../../../ui/DialogTitle';
import { AccountActionForm } from './AccountActionForm';
import { AccountBalance } from './AccountBalance';
import { AgeingStrip } from './AgeingStrip';
import { LoyaltyBox } from './LoyaltyBox';
import { StatementTable } from './StatementTable';

export interface CustomerAccountDialogProps {
  customerId: number;
  onClose: () => void;
}

/**
 * One customer's receivable account: balance, ageing, loyalty, the booking of money outside a
 * sale, and the statement. Amounts and their rules are the native side's; the account is loaded
 * anew every time the dialog opens.
 */
export function CustomerAccountDialog({ customerId, onClose }: CustomerAccountDialogProps) {
  const { t } = useTranslation();
  const role = useStatus()?.session?.role;
  const manages = role === 'admin' || role === 'manager';
  const loyaltyOn = useModule('loyalty');
  const account = useQuery({ ...queries.customerAccount(customerId), staleTime: 0 });
  const data = account.data;

  return (
    <Dialog open onOpenChange={(open) => !open && onClose()}>
      <DialogContent data-testid="account-dialog" className="max-h-[94vh] max-w-4xl overflow-y-auto">
        <DialogHeader>
          <DialogTitle dir="auto">{data ? t('money.accountTitle', { name: data.name }) : t('common.loading')}</DialogTitle>
          {data && <AccountBalance account={data} />}
        </DialogHeader>
        {account.isError && <Alert variant="destructive">{errorText(t, account.error)}</Alert>}
        {loyaltyOn && <LoyaltyBox customerId={customerId} />}
        {data && data.balancePaisa > 0 && <AgeingStrip ageing={data.ageing} />}
        <AccountActionForm customerId={customerId} allActions={manages} />
        {data && <StatementTable customerId={customerId} entries={data.entries} canDelete={manages} />}
      </DialogContent>
    </Dialog>
  );
}
