import { useTranslation } from 'react-i18next';

import { Card } from '../ui/Card';
import { CardContent } from '../ui/CardContent';
import { CardHeader } from '../ui/CardHeader';
import { CardTitle } from '../ui/CardTitle';
import { useStatus } from './StatusContext';

/** The signed-in start page until the home dashboard lands: who is signed in and what the shop runs. */
export function HomeLanding() {
  const { t } = useTranslation();
  const status = useStatus();
  if (!status) return null;
  const rows: [string, string][] = [
    [t('home.industry'), status.industry ? t(`industries.${status.industry}.name`) : ''],
    [t('home.modules'), status.modules.map((m) => t(`modules.${m}.name`)).join(', ')],
    [t('home.version'), status.appVersion],
  ];
  return (
    <div className="mx-auto max-w-3xl p-6">
      <Card>
        <CardHeader>
          <CardTitle data-testid="home-greeting">{t('home.greeting', { name: status.session?.name ?? '' })}</CardTitle>
        </CardHeader>
        <CardContent>
          <dl className="grid grid-cols-[auto_1fr] gap-x-6 gap-y-2">
            {rows.map(([label, value]) => (
              <div key={label} className="contents">
                <dt className="text-muted-foreground">{label}</dt>
                <dd>{value}</dd>
              </div>
            ))}
          </dl>
        </CardContent>
      </Card>
    </div>
  );
}
