import { useQuery } from '@tanstack/react-query';
import { useTranslation } from 'react-i18next';

import { queries } from '../../bridge/queries';
import { errorText } from '../../bridge/result';
import { Alert } from '../../ui/Alert';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';
import { CreditLine } from '../../ui/CreditLine';
import { AboutChecks } from './AboutChecks';
import { AboutFacts } from './AboutFacts';

/** The app's version, where its data lives and how much there is, and the health checks. */
export function AboutTab() {
  const { t } = useTranslation();
  const about = useQuery(queries.about());

  return (
    <Card className="max-w-3xl">
      <CardHeader>
        <CardTitle>{t('app.name')}</CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-4">
        {about.isError && <Alert variant="destructive">{errorText(t, about.error)}</Alert>}
        {about.data && <AboutFacts info={about.data} />}
        <AboutChecks />
        <CreditLine className="text-start" />
      </CardContent>
    </Card>
  );
}
