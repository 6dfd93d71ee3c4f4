import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import { api } from '../bridge/api';
import { queryKeys } from '../bridge/queryKeys';
import { errorText } from '../bridge/result';
import { Alert } from '../ui/Alert';
import { Card } from '../ui/Card';
import { CardContent } from '../ui/CardContent';
import { CardHeader } from '../ui/CardHeader';
import { CardTitle } from '../ui/CardTitle';
import { CreditLine } from '../ui/CreditLine';

/** Until the application root lands: the status record as the native side answers it. */
export function App() {
  const { t } = useTranslation();
  const status = useQuery({ queryKey: queryKeys.appStatus, queryFn: () => api.appStatus() });

  return (
    <main className="min-h-screen bg-muted p-6">
      <Card className="mx-auto max-w-3xl">
        <CardHeader>
          <CardTitle>{t('app.name')}</CardTitle>
        </CardHeader>
        <CardContent>
          {status.isPending ? (
            <p className="text-muted-foreground">{t('common.loading')}</p>
          ) : status.isError ? (
            <Alert variant="destructive">{errorText(t, status.error)}</Alert>
          ) : (
            <pre data-testid="app-status" className="overflow-auto whitespace-pre-wrap text-sm">
              {JSON.stringify(status.data, null, 2)}
            </pre>
          )}
        </CardContent>
      </Card>
      <CreditLine className="mt-6" />
    </main>
  );
}
