import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { InvoicesList } from './InvoicesList';

/** The stored invoices; the list starts on the shop's business day, so it waits for it. */
export function InvoicesScreen() {
  const { t } = useTranslation();
  const context = useQuery(queries.posContext());

  if (context.isError) {
    return (
      <div className="p-6">
        <Alert variant="destructive">{errorText(t, context.error)}</Alert>
      </div>
    );
  }
  if (!context.data) return <p className="p-6 text-muted-foreground">{t('common.loading')}</p>;
  return <InvoicesList today={context.data.today} />;
}
