import { useTranslation } from 'react-i18next';

import type { AppStatus } from '../../bridge/bindings.gen';
import { Card } from '../../ui/Card';
import { CardContent } from '../../ui/CardContent';
import { CardHeader } from '../../ui/CardHeader';
import { CardTitle } from '../../ui/CardTitle';

/** The business type and the features switched on, from the status record. */
export function BusinessTypeCard({ status }: { status: AppStatus }) {
  const { t } = useTranslation();
  return (
    <Card>
      <CardHeader className="pb-2">
        <CardTitle className="text-lg">{t('home.industry')}</CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col gap-2">
        <div data-testid="industry-name" className="font-medium">
          {status.industry ? t(`industries.${status.industry}.name`) : ''}
        </div>
        <div className="text-sm text-muted-foreground">{t('home.modules')}</div>
        <ul data-testid="enabled-modules" className="flex flex-wrap gap-1.5">
          {status.modules.map((m) => (
            <li key={m} className="rounded-full border bg-muted px-2.5 py-0.5 text-sm">
              {t(`modules.${m}.name`)}
            </li>
          ))}
        </ul>
      </CardContent>
    </Card>
  );
}
