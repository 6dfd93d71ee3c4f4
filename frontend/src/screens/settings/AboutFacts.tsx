import type { TFunction } from 'i18next';
import { useTranslation } from 'react-i18next';

import type { AboutInfo } from '../../bridge/bindings.gen';
import { formatDate } from '../../i18n/dates';
import { formatNumber } from '../../i18n/format';
import { megabytes } from './backupFigures';

function invoicesText(t: TFunction, info: AboutInfo): string {
  const count = formatNumber(info.invoices, 0);
  if (!info.firstDate || !info.lastDate) return count;
  return `${count} · ${t('settings.dataRange', { from: formatDate(info.firstDate), to: formatDate(info.lastDate) })}`;
}

/** The About tab's figures, in two columns. */
export function AboutFacts({ info }: { info: AboutInfo }) {
  const { t } = useTranslation();
  const facts: [string, string, string?][] = [
    [t('settings.version'), info.appVersion, 'app-version'],
    [t('settings.schema'), String(info.schemaVersion)],
    [t('settings.dataDir'), info.dataDir, 'data-dir'],
    [t('settings.dbSize'), megabytes(info.dbSizeBytes)],
    [t('settings.invoices'), invoicesText(t, info)],
    [t('settings.customers'), formatNumber(info.customers, 0)],
    [t('settings.products'), formatNumber(info.products, 0)],
  ];
  return (
    <dl className="grid grid-cols-[auto_1fr] gap-x-6 gap-y-1">
      {facts.map(([label, value, testId]) => (
        <div key={label} className="contents">
          <dt className="text-muted-foreground">{label}</dt>
          <dd data-testid={testId} className={testId === 'data-dir' ? 'select-all break-all font-mono text-sm' : undefined}>
            {value}
          </dd>
        </div>
      ))}
    </dl>
  );
}
